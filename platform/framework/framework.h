// The dialog framework as the program sees it.
#pragma once

#include "cdialog.h"
#include "cwinapp.h"
#include "cwnd.h"
#include "folder_field.h"
#include "task_progress.h"
#include "window_styles.h"
