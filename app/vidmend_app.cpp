#include "vidmend_app.h"

#include "main_dlg.h"
#include "standard_streams.h"

namespace {
// Runs before main and so before anything opens a file, the display
// connection included: a closed standard stream gets /dev/null, and no file of
// the program can take its number.
[[maybe_unused]] const bool standardStreamsOpen = (vidmend::OpenClosedStandardStreams(), true);
}  // namespace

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
