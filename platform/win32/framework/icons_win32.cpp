// Icons of the program's icon resources, at the standard icon size.
#include "cwinapp.h"
#include "win32_calls.h"

HICON CWinApp::LoadIcon(UINT id) const { return framework::win32::LoadProgramIcon(id); }
