// Menus as lists of items, mirrored onto the host's real menu by the backend.
#include "cmenu.h"

// The item joins the list only after the host accepted it; a separator is mirrored without text
// and stored with id 0 and no text.
BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, const char* text) {
  if (!MirrorAppend(flags, id, (flags & MF_SEPARATOR) ? nullptr : text)) return FALSE;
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

// With MF_BYPOSITION, position indexes the list; otherwise it is a command id matched against
// non-separator items, first match wins. A miss returns 0 with empty text.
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
