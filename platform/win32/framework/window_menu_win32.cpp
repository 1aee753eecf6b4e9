// The window menu on Win32: a window's CMenu mirrors every item appended to it
// onto the window's real window menu, whose system items stay there only.
#include <map>

#include "cmenu.h"
#include "cwnd.h"
#include "win32_calls.h"

namespace ui = framework::win32;

namespace {
// The real menu behind each CMenu that stands for a window menu.
std::map<const CMenu*, ui::Menu>& RealMenus() {
  static std::map<const CMenu*, ui::Menu> menus;
  return menus;
}
}  // namespace

bool CMenu::MirrorAppend(UINT flags, UINT_PTR id, const char* text) {
  const auto real = RealMenus().find(this);
  return real == RealMenus().end() || ui::AppendMenuItem(real->second, flags, id, text);
}

bool CWnd::LinkWindowMenu(bool fresh) {
  (void)fresh;
  ui::Menu real = ui::WindowMenu(m_hWnd, false);
  if (real == nullptr) return false;
  RealMenus()[m_systemMenu.get()] = real;
  return true;
}

void CWnd::UnlinkWindowMenu() {
  if (m_systemMenu) RealMenus().erase(m_systemMenu.get());
}

void CWnd::RevertWindowMenu() { ui::WindowMenu(m_hWnd, true); }
