// Resource ids of the program: dialogs, controls, strings, menu commands, icons.
#pragma once

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_MAIN_DIALOG 102
#define IDR_MAINFRAME 128

#define IDC_FROM_DIRECTORY 1000
#define IDC_TO_DIRECTORY 1001
#define IDC_CREATE_SUB_DIRS 1002
#define IDC_FROM_EXTENSION 1003
#define IDC_TO_EXTENSION 1004
#define IDC_COPY_FROM_SUB_DIRS 1005
#define IDC_STATUS_TARGET 1006
#define IDC_STATUS_SOURCE 1007
#define IDC_DATE_FORMAT 1008
#define IDC_OVERWRITE 1009

// Window-menu command; low four bits zero, below the system's own commands.
#define IDM_ABOUTBOX 0x0010

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
