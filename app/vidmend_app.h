// The application object: takes the command line, runs the main dialog, then
// ends the program.
#pragma once

#include <string>
#include <vector>

#include "framework.h"

class CVidmendApp : public CWinApp {
 public:
  CVidmendApp() = default;
  ~CVidmendApp() override = default;

  // --help and --version print and end the program; a FOLDER is kept for the
  // dialog's source field; anything else is a usage error.
  int TakeArguments(const std::vector<std::string>& arguments) override;
  BOOL InitInstance() override;

  DECLARE_MESSAGE_MAP()

 private:
  std::string m_startFolder;
};

extern CVidmendApp theApp;
