// Resource identifiers, shared by the resource script and the code. Plain
// defines because the resource compiler reads this file too.
#pragma once

#define IDR_MAINFRAME 128
#define IDD_REMOVE_SERVICES 102
#define IDI_REMOVE_SERVICES 104
#define IDC_SERVICE_NAME 1006

#define IDS_DELETE_SERVICE_FAILED 10002
#define IDS_WARNING 10027
#define IDS_AGENT_RUNNING 10029
#define IDS_AGENT_SERVICE 10065
#define IDS_ADMIN_WINDOW_TITLE 10066
#define IDS_UNINSTALLER_EXE 10067
#define IDS_USAGE 10068
