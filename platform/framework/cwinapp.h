// The application object. The one global instance registers itself when it is
// constructed; the framework's entry point calls its InitInstance once.
#pragma once

#include <string>
#include <vector>

#include "cwnd.h"

class CWinApp : public CCmdTarget {
 public:
  explicit CWinApp(const char* appName = nullptr);
  ~CWinApp() override;

  // Called before any window or display connection is made, with the
  // program's arguments (its name left out). Returns an exit code to end the
  // program with at once, or kGoOn to go on to InitInstance.
  virtual int TakeArguments(const std::vector<std::string>& arguments);
  static constexpr int kGoOn = -1;

  virtual BOOL InitInstance();
  // The icon group with the id, at the standard icon size; a shared handle.
  HICON LoadIcon(UINT id) const;

  CWnd* m_pMainWnd = nullptr;

 protected:
  void OnHelp();

  DECLARE_MESSAGE_MAP()
};

// The registered application object, or nullptr.
CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();

inline constexpr UINT ID_HELP = 0xE146;

namespace framework {
// Hands the arguments to the application's TakeArguments: an exit code to end
// with, or CWinApp::kGoOn.
int TakeApplicationArguments(const std::vector<std::string>& arguments);
// Runs the application: InitInstance once. A QApplication (or the backend's
// equivalent) must exist. Returns the process's exit code.
int RunApplication();
}  // namespace framework
