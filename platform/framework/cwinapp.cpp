#include "cwinapp.h"

namespace {
CWinApp* g_application = nullptr;
}  // namespace

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
  ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CWinApp::CWinApp(const char* appName) {
  (void)appName;
  g_application = this;
}

CWinApp::~CWinApp() {
  if (g_application == this) g_application = nullptr;
}

int CWinApp::TakeArguments(const std::vector<std::string>& arguments) {
  (void)arguments;
  return kGoOn;
}

BOOL CWinApp::InitInstance() { return TRUE; }

void CWinApp::OnHelp() {
  // The program brings no help content.
}

CWinApp* AfxGetApp() { return g_application; }

CWnd* AfxGetMainWnd() { return g_application ? g_application->m_pMainWnd : nullptr; }

namespace framework {
int TakeApplicationArguments(const std::vector<std::string>& arguments) {
  CWinApp* application = AfxGetApp();
  return application ? application->TakeArguments(arguments) : CWinApp::kGoOn;
}

int RunApplication() {
  CWinApp* application = AfxGetApp();
  if (application == nullptr) return 1;
  // A FALSE result ends the program without a loop of its own; so does TRUE
  // here, since every window of the program is modal.
  application->InitInstance();
  return 0;
}
}  // namespace framework
