// The main dialog: the inputs of a copy pass, its Copy Files command and the
// window trimmings.
#pragma once

#include <string>

#include "framework.h"
#include "resource.h"

class CMainDlg : public CDialog {
 public:
  explicit CMainDlg(CWnd* parent = nullptr);
  ~CMainDlg() override = default;

  // Copy Files: one pass with the inputs, a save of them, then a box that
  // says what happened ("Done" when every file found was copied whole). With
  // a folder field empty, a box that asks for it instead, and nothing else.
  void OnCopyFiles();

  // Where set, the folder to copy from, shown in place of the stored one; a
  // card's root sets the source fields for that card.
  std::string m_startFolder;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void FillStartFolder();

  // Window trimmings.
  void AddAboutEntry();
  void SetWindowIcons();
  void OnSysCommand(UINT id, LPARAM lParam);
  void OnPaint();
  HCURSOR OnQueryDragIcon();

  void OnChangeFromDirectory();

  HICON m_icon;
  CComboBox m_dateFormatCombo;

  DECLARE_MESSAGE_MAP()
};

// The main dialog, from its first Copy Files on; the copy pass sets the status
// labels through it.
extern CMainDlg* g_mainDlg;
