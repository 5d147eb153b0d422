// The fixed facts about the agent being removed: registry locations, value
// names, install-directory names and file patterns. Key names compare
// without regard to case; the spellings below are the ones the program uses.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace product {

// The product's setup library, of which the program calls one entry.
inline constexpr const char* kSetupLibraryName = "VANDREL.dll";
inline constexpr unsigned kSetupLibraryEntryOrdinal = 101;

// The agent's install directory: value "Path" of this key, read with the
// wide function (its name in UTF-16).
inline constexpr const char* kCommonKey =
    "SOFTWARE\\kelvarn\\brimvaleagent\\currentversion\\common";
inline constexpr const char16_t* kPathValue = u"Path";

inline constexpr const char* kSoftwareKey = "SOFTWARE";
inline constexpr const char* kMakerKey = "SOFTWARE\\kelvarn";
inline constexpr const char* kAgentKey = "SOFTWARE\\kelvarn\\brimvaleagent";
inline constexpr const char* kCurrentVersionKey =
    "SOFTWARE\\kelvarn\\brimvaleagent\\currentversion";
inline constexpr const char* kCompressionKey =
    "SOFTWARE\\kelvarn\\brimvaleagent\\currentversion\\Compression";
inline constexpr const char* kEncryptionKey =
    "SOFTWARE\\kelvarn\\brimvaleagent\\currentversion\\Encryption";
inline constexpr const char* kProductsKey = "SOFTWARE\\Kelvarn\\Products";

inline constexpr const char* kCommonSubkey = "common";
inline constexpr const char* kPkwSubkey = "pkw";
inline constexpr const char* kCompressionSubkey = "compression";
inline constexpr const char* kFwSubkey = "FW";
inline constexpr const char* kEncryptionSubkey = "encryption";
inline constexpr const char* kParametersSubkey = "parameters";
inline constexpr const char* kCurrentVersionSubkey = "currentversion";
inline constexpr const char* kAgentSubkey = "brimvaleagent";
inline constexpr const char* kProductsSubkey = "Products";
// The maker's key as the last deletion names it beneath "SOFTWARE": the
// plain name, which the registry resolves (a leading backslash it rejects).
inline constexpr const char* kMakerSubkeyOfSoftware = "kelvarn";

// This product's entry in the maker's product list.
inline constexpr const char* kProductEntryValue = "RaviraZizavUV";

// Where Windows records its own folders, read from the 64-bit registry
// view (the native one; on 32-bit Windows the only one): the 64-bit Program
// Files, which a 32-bit program is not given as a known folder, and the
// profile list, one subkey per account's security identifier, each with
// the path of its profile folder, beside the default profile's path.
inline constexpr const char* kWindowsCurrentVersionKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
inline constexpr const char16_t* kProgramFilesDirValue = u"ProgramFilesDir";
inline constexpr const char* kProfileListKey =
    "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
inline constexpr const char16_t* kProfileImagePathValue = u"ProfileImagePath";
inline constexpr const char16_t* kDefaultProfileValue = u"Default";
inline constexpr const char16_t* kProfilesDirectoryValue = u"ProfilesDirectory";

// Install directory names and the scratch files' extensions, in UTF-16 for
// the wide file functions.
inline constexpr const char16_t* kLogDirectoryName = u"LOG";
inline constexpr const char16_t* kDrinfoDirectoryName = u"DRINFO";
inline constexpr const char16_t* kTmpExtension = u".tmp";
inline constexpr const char16_t* kLogExtension = u".log";

// The long-path form: a full path behind the prefix is taken as given, not
// normalized, up to the system's limit (UTF-16 units, terminator
// excluded). A share "\\server\share" becomes "\\?\UNC\server\share".
inline constexpr const char16_t* kLongPathPrefix = u"\\\\?\\";
inline constexpr const char16_t* kLongUncPrefix = u"\\\\?\\UNC\\";
// The same path as the native functions name it: "\??\C:\Agent".
inline constexpr const char16_t* kNtPathPrefix = u"\\??\\";
inline constexpr std::uint32_t kMaxLongPathLength = 32767;

// Where Windows keeps what MoveFileExW leaves to the next restart: a
// REG_MULTI_SZ of pairs, each an NT name ("\??\C:\Agent\LOG\a.log") and
// its new name, empty for a deletion. Not redirected under WOW64.
inline constexpr const char* kSessionManagerKey =
    "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
inline constexpr const char16_t* kPendingRenamesValue =
    u"PendingFileRenameOperations";

// Well-known accounts, as ConvertSidToStringSidW writes their SIDs: those
// trusted to change what is deleted at the restart, and those a report
// names by name.
inline constexpr const char16_t* kSidSystem = u"S-1-5-18";
inline constexpr const char16_t* kSidAdministrators = u"S-1-5-32-544";
inline constexpr const char16_t* kSidTrustedInstaller =
    u"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
inline constexpr const char16_t* kSidUsers = u"S-1-5-32-545";
inline constexpr const char16_t* kSidEveryone = u"S-1-1-0";
inline constexpr const char16_t* kSidAuthenticatedUsers = u"S-1-5-11";
inline constexpr const char16_t* kSidInteractive = u"S-1-5-4";
inline constexpr const char16_t* kSidGuests = u"S-1-5-32-546";
// OWNER RIGHTS: the rights of whoever owns the object.
inline constexpr const char16_t* kSidOwnerRights = u"S-1-3-4";
// CREATOR OWNER: only a model for what is created inside; no account.
inline constexpr const char16_t* kSidCreatorOwner = u"S-1-3-0";

// The waits before each new try of an entry that another program holds
// open (32) or a directory that is not yet empty (145), while what held it
// lets go: 370 ms in all per entry, then it is kept.
inline constexpr std::array<std::uint32_t, 4> kBusyRetryWaitsMs = {20, 50, 100,
                                                                   200};

// The outside uninstaller's command line, in UTF-16: each "%s" takes the
// next text as it is.
inline constexpr const char16_t* kUninstallCommandFormat =
    u"%s\\%s -a -f%s\\DeIsL1.isu";
// The uninstaller's own path: the Windows directory and its file name.
inline constexpr const char16_t* kUninstallerPathFormat = u"%s\\%s";
// The log the outside uninstaller works from, in the install directory:
// it is started only while the log is there, and takes it as it finishes.
inline constexpr const char16_t* kUninstallerLogName = u"DeIsL1.isu";
// The outside uninstaller's exit status, judged as the deployment engines
// judge an uninstaller's: done; done with a restart needed; done and a
// restart started; anything else failed.
inline constexpr std::uint32_t kUninstallerDone = 0;
inline constexpr std::uint32_t kUninstallerRestartNeeded = 3010;
inline constexpr std::uint32_t kUninstallerRestartStarted = 1641;

// Buffer capacities of the wide texts, in UTF-16 units, terminator
// included.
inline constexpr std::uint32_t kWindowsDirectoryCapacity = 128;
inline constexpr std::uint32_t kInstallPathCapacity = 256;
inline constexpr std::uint32_t kInstallPathReadCapacity = 255;
inline constexpr std::uint32_t kCommandLineCapacity = 512;
// Buffer capacities of ANSI texts, in bytes.
inline constexpr std::uint32_t kValueNameCapacity = 255;
// A registry key name is at most 255 characters, its terminator beside it.
inline constexpr std::uint32_t kSubkeyNameCapacity = 256;

// The process exit status of every completed run, what callers of the
// program have always seen.
inline constexpr int kCompletedRunExitStatus = 1;
// With /StandardExitCodes, the deployment engines' uninstall return codes
// instead: nothing of the agent remains (or nothing was installed); only a
// restart is missing; something remains that no restart removes.
inline constexpr int kStandardCompleteExitStatus = 0;
inline constexpr int kStandardRestartNeededExitStatus = 3010;
inline constexpr int kStandardIncompleteExitStatus = 1603;

// One run at a time on a machine: the mutex every run takes first, in the
// global namespace so that runs in every session meet, and holds to its
// end. It is created so that only the local system account and the
// administrators may open it (an ordinary user could otherwise take it
// once a run lets it go, and hold off every later run), protected from
// inherited entries.
inline constexpr const char16_t* kSingleRunMutexName =
    u"Global\\KelvarnBrimvaleAgentUninstall";
inline constexpr const char16_t* kSingleRunMutexSddl =
    u"D:P(A;;GA;;;SY)(A;;GA;;;BA)";
// How long a run waits for another to end: the longest a run takes on its
// own bounds (the 5 s close request, the 120 s stop wait, the 2 s pause)
// and its cleanup and registry work, several times over.
inline constexpr std::uint32_t kSingleRunWaitMs = 600000;
// The exit status of a run that waited that long and did nothing, in both
// modes: ERROR_INSTALL_ALREADY_RUNNING, which the deployment engines retry
// by themselves; never the completed run's 1.
inline constexpr int kSingleRunTimedOutExitStatus = 1618;

// The exit code of an outside uninstaller created suspended whose resume
// was refused, as it is ended without having run.
inline constexpr std::uint32_t kNotResumedExitCode = 1;

// Pause before the outside uninstaller is started.
inline constexpr std::uint32_t kPauseBeforeLaunchMs = 2000;

// Service stop: a single wait hint is never taken longer than this, and the
// status is re-read at this interval within a hint.
inline constexpr std::uint32_t kMaxWaitHintMs = 60000;
inline constexpr std::uint32_t kStatusPollIntervalMs = 100;
// A poll that took longer than its pause by more than this means the
// machine stalled (a busy boot, a paused virtual machine), the service with
// it: that time is not counted against the hint, only against the bound.
inline constexpr std::uint32_t kStallAllowanceMs = 1000;
// The whole wait for one service, counted from its stop request (two capped
// hints): a service that keeps raising its checkpoint is waited for no
// longer.
inline constexpr std::uint32_t kMaxStopWaitMs = 120000;
// A service that accepted the stop request while it still reports running
// (many report stop-pending only from their worker thread) is re-read until
// it reports stop-pending or stopped, for at most this long after the
// request: the time the service control manager itself gives a service to
// answer a control.
inline constexpr std::uint32_t kStopAcceptedWaitMs = 30000;

// The command line's switches: a name after "/" or "-", compared without
// regard to case (ASCII), a value after "=" or as the next argument. The
// usage text ("/?", "/help") instead of a run, and the exit status of that
// run, which did nothing; the engines' exit statuses; where the report
// goes.
inline constexpr char16_t kSwitchPrefixes[] = u"/-";
inline constexpr const char16_t* kUsageSwitches[] = {u"?", u"help"};
inline constexpr int kUsageExitStatus = 0;
// With /StandardExitCodes the usage request exits with
// ERROR_INVALID_COMMAND_LINE, so that an engine never takes a deployment
// that only asked for the usage text for an uninstall.
inline constexpr int kStandardUsageExitStatus = 1639;
inline constexpr const char16_t* kStandardExitCodesSwitch =
    u"StandardExitCodes";
inline constexpr const char16_t* kLogSwitch = u"LOG";
// What is kept only because it is in use goes at the next restart.
inline constexpr const char16_t* kDeleteAtRestartSwitch = u"DeleteAtRestart";
// The run waits for the outside uninstaller it started, "/Wait" for the
// default time, "/Wait=<minutes>" for another, from 1 minute to a day.
inline constexpr const char16_t* kWaitSwitch = u"Wait";
inline constexpr std::uint32_t kDefaultWaitMinutes = 30;
inline constexpr std::uint32_t kLongestWaitMinutes = 24 * 60;
inline constexpr std::uint32_t kMsPerMinute = 60000;
// While the uninstaller has ended but what it started runs on, its job is
// looked at this often.
inline constexpr std::uint32_t kUninstallerPollMs = 250;
// How long the administration window is given to handle its close request.
inline constexpr std::uint32_t kAdminCloseTimeoutMs = 5000;

// The run report: a new file in the temporary directory named
// "UninstallAgent-YYYYMMDD-HHMMSS-<process id>.log", or with "-1", "-2", ...
// before the extension when that name is taken.
inline constexpr const char16_t* kReportNamePrefix = u"UninstallAgent-";
inline constexpr const char16_t* kReportNameExtension = u".log";
// Names tried, the first one included, before the report is given up.
inline constexpr unsigned kReportNameAttempts = 10;
// The report's first line.
inline constexpr const char* kReportTitle =
    "Client Agent for Brimvale uninstaller: run report";
// The run's entry in the Application event log: the source it is written
// under (registered nowhere, so it leaves nothing in the registry: the
// entry's strings are what collectors read) and an event id per outcome.
inline constexpr const char16_t* kEventSourceName = u"UninstallAgent";
inline constexpr std::uint32_t kEventComplete = 7100;
inline constexpr std::uint32_t kEventNothingInstalled = 7101;
inline constexpr std::uint32_t kEventRestartNeeded = 7102;
inline constexpr std::uint32_t kEventIncomplete = 7103;
inline constexpr std::uint32_t kEventHeldOff = 7104;
// The run's summary: its report line's text is at most this many bytes
// (UTF-8; a line's time before it adds at most 13), under the 2,048
// characters of a line that device management's scripts keep. The report's
// path is shortened in it to fit; the summary file beside the report holds
// the same fields with the path whole, named as the report with this
// extension in place of kReportNameExtension.
inline constexpr std::size_t kSummaryLineBytes = 2000;
inline constexpr const char16_t* kSummaryFileExtension = u".json";
// The event's report string when there is no report.
inline constexpr const char* kNoReportWord = "none";
// Entries of one list (status reads, kept paths) written before the rest
// are only counted.
inline constexpr std::size_t kReportListEntries = 10;

}  // namespace product
