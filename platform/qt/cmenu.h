// A menu as a list of items; the window menu of a dialog is one of these.
#pragma once

#include <string>
#include <vector>

#include "afx_string.h"
#include "win_types.h"

class CMenu {
 public:
  struct Item {
    UINT flags;
    UINT_PTR id;
    std::string text;
  };

  BOOL AppendMenu(UINT flags, UINT_PTR id = 0, const char* text = nullptr);
  int GetMenuItemCount() const { return static_cast<int>(m_items.size()); }
  // The command id of the item at a position; 0 for a separator, -1 past the end.
  UINT GetMenuItemID(int position) const;
  int GetMenuString(UINT position, CString& text, UINT flags) const;

  const std::vector<Item>& Items() const { return m_items; }
  void Clear() { m_items.clear(); }

 private:
  std::vector<Item> m_items;
};
