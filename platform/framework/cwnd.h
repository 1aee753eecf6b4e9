// Windows and controls, reached by id from their dialog.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "afx_string.h"
#include "cdc.h"
#include "cmenu.h"
#include "message_map.h"
#include "win_types.h"

class CWnd : public CCmdTarget {
 public:
  CWnd() = default;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;
  ~CWnd() override;

  HWND m_hWnd = nullptr;
  HWND GetSafeHwnd() const { return m_hWnd; }

  // Binds this object to an existing window, as dialog data exchange does.
  BOOL Attach(HWND window);
  HWND Detach();
  // Detached again when this window is destroyed; for dialog data exchange.
  void AddBoundControl(CWnd* control);

  // Routes a message through the message map, or to the default handling.
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

  // Control access by id. The text is whole, however long.
  CWnd* GetDlgItem(int id);
  void GetDlgItemText(int id, CString& text) const;
  // Shows the text at once, also while the caller holds the thread.
  void SetDlgItemText(int id, const char* text);
  UINT IsDlgButtonChecked(int id) const;
  void CheckDlgButton(int id, UINT check);

  // A modal message box owned by this window. Returns the button's id.
  int MessageBox(const char* text, const char* caption = nullptr, UINT type = MB_OK);

  // The window menu; bRevert TRUE puts back the default and returns nullptr.
  CMenu* GetSystemMenu(BOOL bRevert);

  // Sets the big (TRUE) or small (FALSE) icon; returns the previous one.
  HICON SetIcon(HICON icon, BOOL big);
  HICON GetIcon(BOOL big) const;

  BOOL IsIconic() const;
  void GetClientRect(CRect* rect) const;
  void GetWindowText(CString& text) const;
  // Sets the window's own text (a dialog's title).
  void SetWindowText(const char* text);

 protected:
  // The handling of a message that no map entry takes.
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  void OnSysCommand(UINT id, LPARAM lParam);
  void DetachChildren();

  friend class CCommandHold;
  int m_commandHolds = 0;

 private:
  bool IsRefusedWhileHeld(UINT message, WPARAM wParam) const;

  // Each backend's own: puts the icon set in the given slot on the window.
  void ShowWindowIcon(BOOL big);
  // Each backend's own: ties m_systemMenu (fresh when just made) to the
  // window's real window menu; false when the window has none.
  bool LinkWindowMenu(bool fresh);
  // Each backend's own: unties m_systemMenu from the real menu before it
  // changes or goes.
  void UnlinkWindowMenu();
  // Each backend's own: puts back the real menu's default items.
  void RevertWindowMenu();

  std::unique_ptr<CMenu> m_systemMenu;
  std::map<int, std::unique_ptr<CWnd>> m_children;  // GetDlgItem's wrappers
  std::vector<CWnd*> m_boundControls;
  CWnd* m_boundTo = nullptr;  // the window whose m_boundControls lists this one
  HICON m_bigIcon = nullptr;
  HICON m_smallIcon = nullptr;
};

// While one exists, the window refuses Copy-like button commands, IDOK, IDCANCEL
// and the close command, but keeps painting: for work that holds the thread and
// lets modal prompts run meanwhile.
class CCommandHold {
 public:
  explicit CCommandHold(CWnd& window) : m_window(window) { ++m_window.m_commandHolds; }
  ~CCommandHold() { --m_window.m_commandHolds; }
  CCommandHold(const CCommandHold&) = delete;
  CCommandHold& operator=(const CCommandHold&) = delete;

 private:
  CWnd& m_window;
};

class CComboBox : public CWnd {
 public:
  // The selected item's index, or -1 with none (also after the user typed).
  int GetCurSel() const;
  int SetCurSel(int index);
  int GetCount() const;
  int AddString(const char* text);
};

class CDataExchange {
 public:
  CDataExchange(CWnd* dialog, BOOL saveAndValidate)
      : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}
  CWnd* m_pDlgWnd;
  BOOL m_bSaveAndValidate;
};

// Binds control to the dialog's control with the id, once.
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);

// Host-wide user-interface operations.
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);
int GetSystemMetrics(int index);
void InitCommonControls();

namespace framework {
// Shows pending painting of every window without taking user input; for work
// that holds the thread.
void ProcessPaintMessages();
}  // namespace framework
