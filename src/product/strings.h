// The texts of the string table. Plain defines, each a single literal,
// because the resource script builds its string table from them; the code
// loads them from the resources.
#pragma once

// clang-format off
#define TEXT_DELETE_SERVICE_FAILED "Failed to delete service "
// Ends in a space so that a service name can follow directly.
#define TEXT_WARNING "Warning"
#define TEXT_AGENT_RUNNING "Setup has detected running Zavovu Zerav ovi Rudavod OV, which must be stopped for proper operation.\n Do you wish to continue?"
// Display text only: the service's key name is a separate literal in ServiceTable, so a change
// here does not change which service is meant.
#define TEXT_AGENT_SERVICE "Client Agent for Brimvale"
#define TEXT_ADMIN_WINDOW_TITLE "Zavovu Zerav ovi Rudavod OV Admin"
#define TEXT_UNINSTALLER_EXE "uninst.exe"
// The numbers are typed in by hand and must follow product/constants.h: 30 is kDefaultWaitMinutes,
// 1440 is kLongestWaitMinutes (24 * 60), 10 minutes is kSingleRunWaitMs (600000 / 60000), and 0,
// 3010, 1603, 1 and 1618 are the exit statuses. The switch names repeat the constants too. Nothing
// here derives one from the other, so a changed constant leaves this text stale until it is edited
// as well.
#define TEXT_USAGE "UninstallAgent.exe removes the Client Agent for Brimvale from this computer: its service, its LOG and DRINFO files, its registry configuration; then it starts the product's own uninstaller. It asks nothing and needs administrator rights.\n\nUsage: UninstallAgent.exe [/StandardExitCodes] [/LOG=<file>] [/DeleteAtRestart] [/Wait[=<minutes>]]\n\n/StandardExitCodes: exit with 0 when nothing of the agent remains (or nothing was installed), 3010 when only a restart is missing, 1603 when anything else remains. Without it every run that gets to its end exits with 1.\n/LOG=<file> (or /LOG <file>): write the report to that new file, or to a new name beside it when the name is taken, instead of the temporary directory of the account that runs it.\n/DeleteAtRestart: a file kept only because another program holds it open is deleted at the next restart, and so are the LOG and DRINFO directories it leaves empty; the run then says a restart is needed (3010 with /StandardExitCodes). That deletion goes by path: use it only where no one else can change the install directory before the restart.\n/Wait (or /Wait=<minutes>, at most 1440): after its last step, wait up to 30 minutes (or the minutes given) for the product's own uninstaller it started and the programs that one starts; one still running then leaves the run incomplete.\n\nA run held off by another for 10 minutes does nothing and exits with 1618. Any other argument is ignored. Each run writes one entry to the Application event log and leaves its report, UninstallAgent-*.log, in the temporary directory unless /LOG names another place."
// clang-format on
