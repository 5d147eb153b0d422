// The texts of the string table. Plain defines, each a single literal,
// because the resource script builds its string table from them; the code
// loads them from the resources.
#pragma once

// clang-format off
#define TEXT_DELETE_SERVICE_FAILED "Failed to delete service "
#define TEXT_WARNING "Warning"
#define TEXT_AGENT_RUNNING "Setup has detected running Zavovu Zerav ovi Rudavod OV, which must be stopped for proper operation.\n Do you wish to continue?"
#define TEXT_AGENT_SERVICE "Client Agent for Brimvale"
#define TEXT_ADMIN_WINDOW_TITLE "Zavovu Zerav ovi Rudavod OV Admin"
#define TEXT_UNINSTALLER_EXE "uninst.exe"
#define TEXT_USAGE "UninstallAgent.exe removes the Client Agent for Brimvale from this computer: its service, its LOG and DRINFO files, its registry configuration; then it starts the product's own uninstaller.\n\nUsage: UninstallAgent.exe\n\nIt takes no arguments and asks nothing, needs administrator rights, and exits with status 1 once its run is complete. Each run leaves its report, UninstallAgent-*.log, in the temporary directory of the account that ran it."
// clang-format on
