#include "vidmend_app.h"

#include <cstdio>

#include "main_dlg.h"
#include "native_file_host.h"
#include "standard_streams.h"
#include "start_arguments.h"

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

int CVidmendApp::TakeArguments(const std::vector<std::string>& arguments) {
  const StartArguments start =
      ParseStartArguments(arguments, vidmend::NativeFileHost().Separator());
  switch (start.action) {
    case StartArguments::Action::ShowHelp:
      std::fputs(kStartUsage, stdout);
      return 0;
    case StartArguments::Action::ShowVersion:
      std::fputs("vidmend " VIDMEND_VERSION "\n", stdout);
      return 0;
    case StartArguments::Action::RefuseUsage:
      std::fprintf(stderr, "vidmend: %s (see vidmend --help)\n", start.error.c_str());
      return kUsageExitCode;
    case StartArguments::Action::OpenDialog:
      break;
  }
  m_startFolder = start.folder;
  return kGoOn;
}

BOOL CVidmendApp::InitInstance() {
  InitCommonControls();
  CWinApp::InitInstance();

  CMainDlg dialog;
  dialog.m_startFolder = m_startFolder;
  m_pMainWnd = &dialog;
  dialog.DoModal();
  m_pMainWnd = nullptr;
  // No loop of our own: the program ends when the dialog does.
  return FALSE;
}
