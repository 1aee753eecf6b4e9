// Message routing, binding and default handling of windows; the host's part of
// each goes through the backend's hooks.
#include "cwnd.h"

#include "backend.h"

CWnd::~CWnd() {
  UnlinkWindowMenu();
  // A bound control may die before its dialog does (a member dies before its
  // class's base), and a dialog before its controls.
  if (m_boundTo != nullptr) std::erase(m_boundTo->m_boundControls, this);
  for (CWnd* control : m_boundControls) control->m_boundTo = nullptr;
}

void CWnd::AddBoundControl(CWnd* control) {
  control->m_boundTo = this;
  m_boundControls.push_back(control);
}

bool CWnd::IsRefusedWhileHeld(UINT message, WPARAM wParam) const {
  if (m_commandHolds <= 0) return false;
  if (message == WM_COMMAND) {
    const UINT id = static_cast<UINT>(wParam & 0xFFFFu);
    return id == static_cast<UINT>(IDOK) || id == static_cast<UINT>(IDCANCEL);
  }
  if (message == WM_SYSCOMMAND) return (wParam & 0xFFF0u) == SC_CLOSE;
  return false;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (IsRefusedWhileHeld(message, wParam)) return 0;
  LRESULT result = 0;
  if (OnCmdMsg(message, wParam, lParam, result)) return result;
  return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SYSCOMMAND && (wParam & 0xFFF0u) == SC_CLOSE) {
    // The close command of a dialog is its Cancel.
    return SendMessage(WM_COMMAND, MakeCommandParam(IDCANCEL, BN_CLICKED), 0);
  }
  if (message == WM_COMMAND) return 0;
  // Moving, minimising and restoring; validating a painted window; the
  // default drag icon: where the host has them.
  return framework::DefaultWindowHandling(m_hWnd, message, wParam, lParam);
}

void CWnd::OnSysCommand(UINT id, LPARAM lParam) { DefWindowProc(WM_SYSCOMMAND, id, lParam); }

// The items of the CMenu are those the program appended, and those of the
// host's window menu that the host has no real menu for.
CMenu* CWnd::GetSystemMenu(BOOL bRevert) {
  UnlinkWindowMenu();
  if (bRevert) {
    RevertWindowMenu();
    m_systemMenu.reset();
    return nullptr;
  }
  const bool fresh = !m_systemMenu;
  if (fresh) m_systemMenu = std::make_unique<CMenu>();
  if (!LinkWindowMenu(fresh)) {
    m_systemMenu.reset();
    return nullptr;
  }
  return m_systemMenu.get();
}

HICON CWnd::SetIcon(HICON icon, BOOL big) {
  HICON& slot = big ? m_bigIcon : m_smallIcon;
  HICON previous = slot;
  slot = icon;
  ShowWindowIcon(big);
  return previous;
}

HICON CWnd::GetIcon(BOOL big) const { return big ? m_bigIcon : m_smallIcon; }

int CWnd::MessageBox(const char* text, const char* caption, UINT type) {
  return MessageBoxA(m_hWnd, text, caption, type);
}

BOOL CWnd::Attach(HWND window) {
  if (m_hWnd != nullptr || window == nullptr) return FALSE;
  m_hWnd = window;
  return TRUE;
}

HWND CWnd::Detach() {
  HWND window = m_hWnd;
  m_hWnd = nullptr;
  return window;
}

CWnd* CWnd::GetDlgItem(int id) {
  HWND item = framework::DialogControl(m_hWnd, id);
  if (item == nullptr) return nullptr;
  std::unique_ptr<CWnd>& wrapper = m_children[id];
  if (!wrapper || wrapper->m_hWnd != item) {
    wrapper = std::make_unique<CWnd>();
    wrapper->m_hWnd = item;
  }
  return wrapper.get();
}

// The window is gone: its controls' bindings, wrappers and window menu with it.
void CWnd::DetachChildren() {
  for (CWnd* control : m_boundControls) {
    control->m_hWnd = nullptr;
    control->m_boundTo = nullptr;
  }
  m_boundControls.clear();
  m_children.clear();
  UnlinkWindowMenu();
  m_systemMenu.reset();
}

void DDX_Control(CDataExchange* pDX, int id, CWnd& control) {
  if (control.m_hWnd != nullptr) return;
  CWnd* item = pDX->m_pDlgWnd->GetDlgItem(id);
  if (item == nullptr) return;
  control.Attach(item->m_hWnd);
  pDX->m_pDlgWnd->AddBoundControl(&control);
}
