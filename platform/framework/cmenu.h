// A menu as a list of items; the window menu of a dialog is one of these.
// Where a CMenu stands for a real menu of the host, appending mirrors onto it.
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
  // Each backend's own: appends the item to the real menu this one stands
  // for, if any; false when the host refused it.
  bool MirrorAppend(UINT flags, UINT_PTR id, const char* text);

  std::vector<Item> m_items;
};
