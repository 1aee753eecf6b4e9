// The About box: its template does everything; OK, Enter and Escape end it.
#pragma once

#include "framework.h"
#include "resource.h"

class CAboutDlg : public CDialog {
 public:
  CAboutDlg() : CDialog(IDD_ABOUTBOX) {}
  ~CAboutDlg() override = default;

 protected:
  void DoDataExchange(CDataExchange* pDX) override { CDialog::DoDataExchange(pDX); }

  DECLARE_MESSAGE_MAP()
};
