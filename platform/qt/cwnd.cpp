// Message routing and default handling of windows; no backend calls here.
#include "cwnd.h"

CWnd::~CWnd() {
  // A bound control may die before its dialog does (a member dies before its
  // class's base), and a dialog before its controls.
  if (m_boundTo != nullptr) std::erase(m_boundTo->m_boundControls, this);
  for (CWnd* control : m_boundControls) control->m_boundTo = nullptr;
}

void CWnd::AddBoundControl(CWnd* control) {
  control->m_boundTo = this;
  m_boundControls.push_back(control);
}

// While m_commandHolds is positive, OK, Cancel (taken from the low word of wParam) and the close
// command are dropped, so a busy dialog cannot be ended; every other message still passes.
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
  // The handlers get the first chance; DefWindowProc runs only when OnCmdMsg reports the message
  // unhandled.
  if (OnCmdMsg(message, wParam, lParam, result)) return result;
  return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  // The Cancel goes back through SendMessage, so a held dialog refuses it too, and the dialog's
  // own Cancel handler decides the outcome.
  if (message == WM_SYSCOMMAND && (wParam & 0xFFF0u) == SC_CLOSE) {
    // The close command of a dialog is its Cancel.
    return SendMessage(WM_COMMAND, MakeCommandParam(IDCANCEL, BN_CLICKED), 0);
  }
  return 0;
}

void CWnd::OnSysCommand(UINT id, LPARAM lParam) {
  DefWindowProc(WM_SYSCOMMAND, id, lParam);
}

CMenu* CWnd::GetSystemMenu(BOOL bRevert) {
  // Reverting drops the menu and any items added to it; the next call builds a fresh menu holding
  // only Close.
  if (bRevert) {
    m_systemMenu.reset();
    return nullptr;
  }
  if (!m_systemMenu) {
    m_systemMenu = std::make_unique<CMenu>();
    m_systemMenu->AppendMenu(MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
  }
  return m_systemMenu.get();
}

HICON CWnd::GetIcon(BOOL big) const { return big ? m_bigIcon : m_smallIcon; }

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

void CWnd::DetachChildren() {
  // Clears the handles of bound controls before their widgets die with the dialog, so later calls
  // on those objects find no window.
  for (CWnd* control : m_boundControls) {
    control->m_hWnd = nullptr;
    control->m_boundTo = nullptr;
  }
  m_boundControls.clear();
  m_children.clear();
}

void DDX_Control(CDataExchange* pDX, int id, CWnd& control) {
  // Binds once: a control already attached is left as it is, and an unknown id leaves it
  // unattached.
  if (control.m_hWnd != nullptr) return;
  CWnd* item = pDX->m_pDlgWnd->GetDlgItem(id);
  if (item == nullptr) return;
  control.Attach(item->m_hWnd);
  pDX->m_pDlgWnd->AddBoundControl(&control);
}
