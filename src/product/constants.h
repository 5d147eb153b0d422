// The fixed facts about the agent being removed: registry locations, value
// names, install-directory names and file patterns. Key names compare
// without regard to case; the spellings below are the ones the program uses.
#pragma once

#include <cstddef>
#include <cstdint>

namespace product {

// The product's setup library, of which the program calls one entry.
inline constexpr const char* kSetupLibraryName = "VANDREL.dll";
inline constexpr unsigned kSetupLibraryEntryOrdinal = 101;

// The agent's install directory: value "Path" of this key.
inline constexpr const char* kCommonKey =
    "SOFTWARE\\kelvarn\\brimvaleagent\\currentversion\\common";
inline constexpr const char* kPathValue = "Path";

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

// The outside uninstaller's command line.
inline constexpr const char* kUninstallCommandFormat =
    "%s\\%s -a -f%s\\DeIsL1.isu";

// Buffer capacities, in bytes.
inline constexpr std::uint32_t kWindowsDirectoryCapacity = 128;
inline constexpr std::uint32_t kInstallPathCapacity = 256;
inline constexpr std::uint32_t kInstallPathReadCapacity = 255;
inline constexpr std::uint32_t kCommandLineCapacity = 512;
inline constexpr std::uint32_t kValueNameCapacity = 255;

// The process exit status of every completed run.
inline constexpr int kCompletedRunExitStatus = 1;

// Pause before the outside uninstaller is started.
inline constexpr std::uint32_t kPauseBeforeLaunchMs = 2000;

// Service stop: a single wait hint is never taken longer than this, and the
// status is re-read at this interval within a hint.
inline constexpr std::uint32_t kMaxWaitHintMs = 60000;
inline constexpr std::uint32_t kStatusPollIntervalMs = 100;
// The whole wait for one service, counted from its stop request (two capped
// hints): a service that keeps raising its checkpoint is waited for no
// longer.
inline constexpr std::uint32_t kMaxStopWaitMs = 120000;
// The status reads of one stop wait kept for the run report; the rest are
// only counted, so the record stays small however often the wait reads.
inline constexpr std::size_t kStopWaitReadsKept = 10;
// How many kept entries of each cleaned tree the run keeps for its report.
inline constexpr std::size_t kCleanupKeptPathsKept = 10;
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
// Entries of one list (status reads, kept paths) written before the rest
// are only counted.
inline constexpr std::size_t kReportListEntries = 10;
// Buffer capacities for the report, in characters: the temporary
// directory's path (MAX_PATH and a terminator, as GetTempPathW needs), a
// computer or account name (UNLEN and a terminator), the program's own path
// (the longest path Windows has) and an error's system text.
inline constexpr std::uint32_t kTempPathCapacity = 261;
inline constexpr std::uint32_t kReportNameCapacity = 257;
inline constexpr std::uint32_t kModulePathCapacity = 32768;
inline constexpr std::uint32_t kErrorTextCapacity = 512;

}  // namespace product
