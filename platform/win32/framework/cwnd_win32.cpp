// Windows and controls of the framework on Win32 windows: control access,
// icons, painting and the system's default handling.
#include <vector>

#include "backend.h"
#include "cwnd.h"
#include "win32_calls.h"

namespace ui = framework::win32;

namespace framework {

HWND DialogControl(HWND dialog, int id) { return win32::DialogItem(dialog, id); }

LRESULT DefaultWindowHandling(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return win32::DefaultHandling(window, message, wParam, lParam);
}

}  // namespace framework

void CWnd::GetDlgItemText(int id, CString& text) const {
  text = CString(ui::WindowText(ui::DialogItem(m_hWnd, id)));
}

void CWnd::SetDlgItemText(int id, const char* text) {
  HWND item = ui::DialogItem(m_hWnd, id);
  // With no control of that id, nothing is set or painted.
  if (item == nullptr) return;
  ui::SetText(item, text);
  // Paint now: the caller may hold the thread for a long while.
  ui::PaintNow(item);
}

// Any state other than checked, the indeterminate one included, reads as 0.
UINT CWnd::IsDlgButtonChecked(int id) const { return ui::IsButtonChecked(m_hWnd, id) ? 1u : 0u; }

void CWnd::CheckDlgButton(int id, UINT check) { ui::CheckButton(m_hWnd, id, check != 0); }

void CWnd::ShowWindowIcon(BOOL big) {
  ui::SetWindowIcon(m_hWnd, big ? m_bigIcon : m_smallIcon, big != FALSE);
}

BOOL CWnd::IsIconic() const { return ui::IsMinimized(m_hWnd) ? TRUE : FALSE; }

// The rectangle starts at 0,0, so right and bottom are the client width and height; a null window
// leaves all four at 0.
void CWnd::GetClientRect(CRect* rect) const {
  *rect = CRect{};
  ui::ClientSize(m_hWnd, rect->right, rect->bottom);
}

void CWnd::GetWindowText(CString& text) const { text = CString(ui::WindowText(m_hWnd)); }

void CWnd::SetWindowText(const char* text) { ui::SetText(m_hWnd, text); }

int CComboBox::GetCurSel() const { return ui::ComboSelection(m_hWnd); }

int CComboBox::SetCurSel(int index) { return ui::SelectComboItem(m_hWnd, index); }

int CComboBox::GetCount() const { return ui::ComboCount(m_hWnd); }

int CComboBox::AddString(const char* text) { return ui::AddComboItem(m_hWnd, text); }

BOOL CDC::DrawIcon(int x, int y, HICON icon) {
  return ui::DrawIcon(m_hDC, x, y, icon) ? TRUE : FALSE;
}

namespace {
// The paint state of each live CPaintDC; CDC has room for the context alone.
struct PaintRecord {
  // The record is found by this address, and each CPaintDC adds at most one.
  const CPaintDC* dc;
  ui::PaintState* state;
};
std::vector<PaintRecord>& PaintRecords() {
  static std::vector<PaintRecord> records;
  return records;
}
}  // namespace

// With a null window, or a BeginPaint that yields no state, no record is kept, and the destructor
// then ends nothing.
CPaintDC::CPaintDC(CWnd* window) {
  if (window == nullptr) return;
  ui::PaintState* state = ui::BeginPaint(window->m_hWnd, m_hDC);
  if (state != nullptr) PaintRecords().push_back({this, state});
}

// Looks up this object's record, ends its paint, which also frees the state, and drops the record.
CPaintDC::~CPaintDC() {
  auto& records = PaintRecords();
  for (auto it = records.begin(); it != records.end(); ++it) {
    if (it->dc == this) {
      ui::EndPaint(it->state);
      // Returning right after the erase keeps the invalidated iterator from being used again.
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
