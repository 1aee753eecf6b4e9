// Dialogs built from the program's templates.
#pragma once

#include "cwnd.h"

class CDialog : public CWnd {
 public:
  explicit CDialog(UINT templateId, CWnd* parent = nullptr);
  ~CDialog() override;

  // Runs the dialog modally; the id that ended it, or -1 when it cannot be made.
  virtual std::intptr_t DoModal();
  // Makes the dialog and shows it without a modal loop.
  BOOL Create(CWnd* parent = nullptr);
  void DestroyWindow();
  void EndDialog(int result);

  BOOL UpdateData(BOOL saveAndValidate = TRUE);

  virtual BOOL OnInitDialog();
  virtual void DoDataExchange(CDataExchange* pDX);
  virtual void OnOK();
  virtual void OnCancel();

  UINT TemplateId() const { return m_templateId; }

 protected:
  void OnPaint();

  DECLARE_MESSAGE_MAP()

 private:
  // A dialog without a parent is owned by the main window, as a modal box is.
  HWND OwnerWindow(CWnd* parent) const;
  // Each backend's own: makes the modeless window and runs OnInitDialog; false
  // when the dialog has a window already or it cannot be made.
  bool MakeWindow(HWND owner);

  UINT m_templateId;
  CWnd* m_pParentWnd;
};
