// The program's entry point: the framework owns it.
#include <QApplication>

#include "cwinapp.h"

int main(int argc, char** argv) {
  // The program takes no arguments: Qt sees none of them either.
  (void)argc;
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QApplication application(qtArgc, qtArgv);
  return framework::RunApplication();
}
