// Windows and controls of the framework on Win32 windows: message routing,
// control access, icons and painting. The routing and binding parts follow
// the framework's backend-neutral cwnd.cpp, whose default handling and window
// menu are its own; here they are the system's.
#include <vector>

#include "cwnd.h"
#include "win32_calls.h"
#include "window_menu.h"

namespace ui = framework::win32;

CWnd::~CWnd() {
  ui::ForgetWindowMenu(m_systemMenu.get());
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
  // default drag icon.
  return ui::DefaultHandling(m_hWnd, message, wParam, lParam);
}

void CWnd::OnSysCommand(UINT id, LPARAM lParam) { DefWindowProc(WM_SYSCOMMAND, id, lParam); }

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
  for (CWnd* control : m_boundControls) {
    control->m_hWnd = nullptr;
    control->m_boundTo = nullptr;
  }
  m_boundControls.clear();
  m_children.clear();
  ui::ForgetWindowMenu(m_systemMenu.get());
  m_systemMenu.reset();
}

CWnd* CWnd::GetDlgItem(int id) {
  HWND item = ui::DialogItem(m_hWnd, id);
  if (item == nullptr) return nullptr;
  std::unique_ptr<CWnd>& wrapper = m_children[id];
  if (!wrapper || wrapper->m_hWnd != item) {
    wrapper = std::make_unique<CWnd>();
    wrapper->m_hWnd = item;
  }
  return wrapper.get();
}

void CWnd::GetDlgItemText(int id, CString& text) const {
  text = CString(ui::WindowText(ui::DialogItem(m_hWnd, id)));
}

void CWnd::SetDlgItemText(int id, const char* text) {
  HWND item = ui::DialogItem(m_hWnd, id);
  if (item == nullptr) return;
  ui::SetText(item, text);
  // Paint now: the caller may hold the thread for a long while.
  ui::PaintNow(item);
}

UINT CWnd::IsDlgButtonChecked(int id) const { return ui::IsButtonChecked(m_hWnd, id) ? 1u : 0u; }

void CWnd::CheckDlgButton(int id, UINT check) { ui::CheckButton(m_hWnd, id, check != 0); }

int CWnd::MessageBox(const char* text, const char* caption, UINT type) {
  return MessageBoxA(m_hWnd, text, caption, type);
}

HICON CWnd::SetIcon(HICON icon, BOOL big) {
  HICON& slot = big ? m_bigIcon : m_smallIcon;
  HICON previous = slot;
  slot = icon;
  ui::SetWindowIcon(m_hWnd, icon, big != FALSE);
  return previous;
}

HICON CWnd::GetIcon(BOOL big) const { return big ? m_bigIcon : m_smallIcon; }

BOOL CWnd::IsIconic() const { return ui::IsMinimized(m_hWnd) ? TRUE : FALSE; }

void CWnd::GetClientRect(CRect* rect) const {
  *rect = CRect{};
  ui::ClientSize(m_hWnd, rect->right, rect->bottom);
}

void CWnd::GetWindowText(CString& text) const { text = CString(ui::WindowText(m_hWnd)); }

int CComboBox::GetCurSel() const { return ui::ComboSelection(m_hWnd); }

int CComboBox::SetCurSel(int index) { return ui::SelectComboItem(m_hWnd, index); }

int CComboBox::GetCount() const { return ui::ComboCount(m_hWnd); }

int CComboBox::AddString(const char* text) { return ui::AddComboItem(m_hWnd, text); }

void DDX_Control(CDataExchange* pDX, int id, CWnd& control) {
  if (control.m_hWnd != nullptr) return;
  CWnd* item = pDX->m_pDlgWnd->GetDlgItem(id);
  if (item == nullptr) return;
  control.Attach(item->m_hWnd);
  pDX->m_pDlgWnd->AddBoundControl(&control);
}

BOOL CDC::DrawIcon(int x, int y, HICON icon) {
  return ui::DrawIcon(m_hDC, x, y, icon) ? TRUE : FALSE;
}

namespace {
// The paint state of each live CPaintDC; CDC has room for the context alone.
struct PaintRecord {
  const CPaintDC* dc;
  ui::PaintState* state;
};
std::vector<PaintRecord>& PaintRecords() {
  static std::vector<PaintRecord> records;
  return records;
}
}  // namespace

CPaintDC::CPaintDC(CWnd* window) {
  if (window == nullptr) return;
  ui::PaintState* state = ui::BeginPaint(window->m_hWnd, m_hDC);
  if (state != nullptr) PaintRecords().push_back({this, state});
}

CPaintDC::~CPaintDC() {
  auto& records = PaintRecords();
  for (auto it = records.begin(); it != records.end(); ++it) {
    if (it->dc == this) {
      ui::EndPaint(it->state);
      records.erase(it);
      return;
    }
  }
}

int GetSystemMetrics(int index) { return ui::SystemMetric(index); }

void InitCommonControls() { ui::InitCommonControls(); }

namespace framework {
void ProcessPaintMessages() { ui::ProcessPaintMessages(); }
}  // namespace framework
