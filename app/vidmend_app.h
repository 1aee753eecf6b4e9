// The application object: runs the main dialog, then ends the program.
#pragma once

#include "framework.h"

class CVidmendApp : public CWinApp {
 public:
  CVidmendApp() = default;
  ~CVidmendApp() override = default;

  BOOL InitInstance() override;

  DECLARE_MESSAGE_MAP()
};

extern CVidmendApp theApp;
