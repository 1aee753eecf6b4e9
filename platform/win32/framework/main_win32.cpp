// The program's entry point: the framework owns it.
#include <string>
#include <vector>

#include "cwinapp.h"

int main(int argc, char** argv) {
  const int early =
      framework::TakeApplicationArguments(std::vector<std::string>(argv + 1, argv + argc));
  if (early != CWinApp::kGoOn) return early;
  return framework::RunApplication();
}
