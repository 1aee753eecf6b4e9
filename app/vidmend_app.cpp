#include "vidmend_app.h"

#include "main_dlg.h"

CVidmendApp theApp;

BEGIN_MESSAGE_MAP(CVidmendApp, CWinApp)
  ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

BOOL CVidmendApp::InitInstance() {
  InitCommonControls();
  CWinApp::InitInstance();

  CMainDlg dialog;
  m_pMainWnd = &dialog;
  dialog.DoModal();
  m_pMainWnd = nullptr;
  // No loop of our own: the program ends when the dialog does.
  return FALSE;
}
