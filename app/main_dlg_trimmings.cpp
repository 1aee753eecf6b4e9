// The main dialog's window trimmings: the About entry of the window menu, the
// window icons, the minimised painting and the drag icon.
#include "about_dlg.h"
#include "icon_position.h"
#include "main_dlg.h"

void CMainDlg::AddAboutEntry() {
  CMenu* menu = GetSystemMenu(FALSE);
  if (menu == nullptr) return;
  CString text;
  text.LoadString(IDS_ABOUTBOX);
  if (text.IsEmpty()) return;
  menu->AppendMenu(MF_SEPARATOR);
  menu->AppendMenu(MF_STRING, IDM_ABOUTBOX, text);
}

void CMainDlg::SetWindowIcons() {
  SetIcon(m_icon, TRUE);
  SetIcon(m_icon, FALSE);
}

void CMainDlg::OnSysCommand(UINT id, LPARAM lParam) {
  if ((id & 0xFFF0u) == IDM_ABOUTBOX) {
    CAboutDlg about;
    about.DoModal();
  } else {
    CDialog::OnSysCommand(id, lParam);
  }
}

void CMainDlg::OnPaint() {
  if (!IsIconic()) {
    CDialog::OnPaint();
    return;
  }
  CPaintDC dc(this);
  SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
  CRect client;
  GetClientRect(&client);
  const IconPosition position = MinimizedIconPosition(
      client.Width(), client.Height(), GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
  dc.DrawIcon(position.x, position.y, m_icon);
}

HCURSOR CMainDlg::OnQueryDragIcon() { return m_icon; }
