// Menus of the framework. A window menu mirrors every item appended to it
// onto the window's real menu.
#include <map>

#include "cmenu.h"
#include "cwnd.h"
#include "win32_calls.h"
#include "window_menu.h"

namespace ui = framework::win32;

namespace {
// The real menu behind each CMenu that stands for a window menu.
std::map<const CMenu*, ui::Menu>& RealMenus() {
  static std::map<const CMenu*, ui::Menu> menus;
  return menus;
}
}  // namespace

namespace framework::win32 {
void ForgetWindowMenu(const CMenu* menu) {
  if (menu != nullptr) RealMenus().erase(menu);
}
}  // namespace framework::win32

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, const char* text) {
  const auto real = RealMenus().find(this);
  if (real != RealMenus().end() &&
      !ui::AppendMenuItem(real->second, flags, id, (flags & MF_SEPARATOR) ? nullptr : text)) {
    return FALSE;
  }
  if (flags & MF_SEPARATOR) {
    m_items.push_back({flags, 0, {}});
  } else {
    m_items.push_back({flags, id, text ? text : ""});
  }
  return TRUE;
}

UINT CMenu::GetMenuItemID(int position) const {
  if (position < 0 || position >= GetMenuItemCount()) return static_cast<UINT>(-1);
  return static_cast<UINT>(m_items[static_cast<std::size_t>(position)].id);
}

int CMenu::GetMenuString(UINT position, CString& text, UINT flags) const {
  text = CString();
  const Item* found = nullptr;
  if (flags & MF_BYPOSITION) {
    if (position < m_items.size()) found = &m_items[position];
  } else {
    for (const Item& item : m_items) {
      if (!(item.flags & MF_SEPARATOR) && item.id == position) {
        found = &item;
        break;
      }
    }
  }
  if (found == nullptr) return 0;
  text = CString(found->text);
  return text.GetLength();
}

// The items of the CMenu are those the program appended; the system's own
// items stay on the real menu only.
CMenu* CWnd::GetSystemMenu(BOOL bRevert) {
  ui::ForgetWindowMenu(m_systemMenu.get());
  if (bRevert) {
    ui::WindowMenu(m_hWnd, true);
    m_systemMenu.reset();
    return nullptr;
  }
  ui::Menu real = ui::WindowMenu(m_hWnd, false);
  if (real == nullptr) {
    m_systemMenu.reset();
    return nullptr;
  }
  if (!m_systemMenu) m_systemMenu = std::make_unique<CMenu>();
  RealMenus()[m_systemMenu.get()] = real;
  return m_systemMenu.get();
}
