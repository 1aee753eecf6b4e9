// The window menu on Qt: there is no real menu to mirror, so the CMenu holds
// the host's own Close item too, and the dialog shows it as its context menu.
#include "cmenu.h"
#include "cwnd.h"

bool CMenu::MirrorAppend(UINT flags, UINT_PTR id, const char* text) {
  (void)flags;
  (void)id;
  (void)text;
  return true;
}

bool CWnd::LinkWindowMenu(bool fresh) {
  if (fresh) m_systemMenu->AppendMenu(MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
  return true;
}

void CWnd::UnlinkWindowMenu() {}

void CWnd::RevertWindowMenu() {}
