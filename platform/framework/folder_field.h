// Folder fields: edit controls that take a folder path.
#pragma once

#include "cwnd.h"

namespace framework {

// Makes an edit control a folder field: it completes folder paths as one types,
// and a folder dropped on it from a file manager fills it with the folder's
// path (a dropped file with its folder's); anything else dropped is refused.
// False when `edit` is not an edit control.
bool MakeFolderField(CWnd* edit);

}  // namespace framework
