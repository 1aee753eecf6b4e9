// The program's entry point: the framework owns it.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cwinapp.h"

namespace {

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// A display to open windows on: an X or Wayland one, or a platform chosen by
// hand (offscreen, say).
bool HasDisplay() {
  return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM");
}

}  // namespace

int main(int argc, char** argv) {
  const int early =
      framework::TakeApplicationArguments(std::vector<std::string>(argv + 1, argv + argc));
  if (early != CWinApp::kGoOn) return early;
  if (!HasDisplay()) {
    std::fputs("vidmend: no display found (DISPLAY and WAYLAND_DISPLAY are unset); "
               "vidmend-cli works without one\n",
               stderr);
    return 1;
  }
  // The application has taken its arguments: Qt sees none of them.
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QApplication application(qtArgc, qtArgv);
  // The id of the desktop entry (res/org.example.vidmend.desktop), under
  // which docks show the program and its progress.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.example.vidmend"));
  return framework::RunApplication();
}
