// The fake's call log names the Windows functions win32/ calls: read from
// the sources of both, every name the fakes log is a known operation, every
// known operation is logged by a fake and called by win32/, and each fake
// operation logs a function that the same operation of win32/ reaches.
#include "fake/operations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fake/source_scan.h"

namespace fake {
namespace {

const std::filesystem::path kRoot = UNINSTALL_SOURCE_DIR;

// The Windows functions win32/ calls that no operation is named after,
// each a step of an operation named otherwise.
const std::set<std::string> kHelperCalls = {
    "GetLastError",       // every failure's number
    "GetModuleHandleA",   // the program's own resources
    "SetWindowLongPtrA",  // the dialog procedure's object, kept with the
    "GetWindowLongPtrA",  // dialog
    "IsDialogMessageA",   // DispatchMessageA's dialog keys
    "TranslateMessage",   // and its characters
    "LoadResource",       // FindResourceA's template, read
    "LockResource",
    "SizeofResource",
    "GetModuleHandleW",   // ntdll, for RtlGetVersion
    "GetProcAddress",     // RtlGetVersion, found in ntdll
    "GetCurrentProcess",  // the process asked about
    "OpenProcessToken",   // its token, asked about its elevation
    "SetLastError",       // cleared before CreateMutexExW, which sets 183
    "InitializeObjectAttributes",  // NtCreateFile's name and root, set up
    "RtlNtStatusToDosError",       // its status, as the error the API gives
    "CoTaskMemFree",           // SHGetKnownFolderPath's path, freed once copied
    "GetAce",                  // an access list's entries, read one by one
    "ConvertSidToStringSidW",  // an account, as text
};

// "Win32Desktop::hideWindow" -> {"Desktop", "hideWindow"}, and so for
// "FakeDesktop::hideWindow"; nothing for other names.
std::optional<std::pair<std::string, std::string>> areaOperation(
    const std::string& qualified, const std::string& prefix) {
  const std::size_t colons = qualified.find("::");
  if (qualified.rfind(prefix, 0) != 0 || colons == std::string::npos ||
      qualified.find("::", colons + 2) != std::string::npos) {
    return std::nullopt;
  }
  return std::make_pair(qualified.substr(prefix.size(), colons - prefix.size()),
                        qualified.substr(colons + 2));
}

struct Sides {
  // Per area and operation: what the fake logs and what win32/ reaches.
  std::map<std::pair<std::string, std::string>, std::set<std::string>> logged;
  std::map<std::pair<std::string, std::string>, std::set<std::string>> reached;
  std::set<std::string> allLogged;  // by any fake
  std::set<std::string> allCalled;  // by win32/, outside its own functions
};

Sides read() {
  Sides sides;
  const std::vector<scan::Source> win32 =
      scan::ReadDirectory(kRoot / "src" / "platform" / "win32", {".cpp", ".h"});
  for (const auto& [name, calls] : scan::ExternalCallsReached(win32)) {
    if (const auto operation = areaOperation(name, "Win32")) {
      sides.reached[*operation].insert(calls.begin(), calls.end());
    }
  }
  sides.allCalled = scan::ExternalCalls(win32);
  for (const scan::Source& source :
       scan::ReadDirectory(kRoot / "tests" / "fake", {".cpp"})) {
    if (source.path.filename().string().find("_test.cpp") !=
        std::string::npos) {
      continue;
    }
    const std::set<std::string> all =
        scan::LoggedNames(source.tokens, 0, source.tokens.size());
    sides.allLogged.insert(all.begin(), all.end());
    for (const scan::Function& function : source.functions) {
      if (const auto operation =
              areaOperation(function.qualifiedName, "Fake")) {
        const std::set<std::string> names = scan::LoggedNames(
            source.tokens, function.bodyBegin, function.bodyEnd);
        if (!names.empty()) {  // set-up and inspection log nothing
          sides.logged[*operation].insert(names.begin(), names.end());
        }
      }
    }
  }
  return sides;
}

std::set<std::string> known() {
  const auto names = KnownOperations();
  return {names.begin(), names.end()};
}

class OperationNames : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { sides_ = new Sides(read()); }
  static void TearDownTestSuite() {
    delete sides_;
    sides_ = nullptr;
  }
  static const Sides& sides() { return *sides_; }

 private:
  static inline Sides* sides_ = nullptr;
};

// The reader finds what it must, or every check below would pass on
// nothing.
TEST_F(OperationNames, BothSidesAreRead) {
  EXPECT_GT(sides().allCalled.size(), 50u);
  EXPECT_GT(sides().allLogged.size(), 50u);
  EXPECT_EQ(sides().reached.at({"Desktop", "hideWindow"}),
            (std::set<std::string>{"GetLastError", "SetWindowPos"}));
  EXPECT_EQ(sides().reached.at({"SystemInfo", "formatMessage"}),
            (std::set<std::string>{"FormatMessageW", "GetLastError"}));
  // Through the file's own helper, and a helper of another file.
  EXPECT_EQ(sides().reached.at({"Files", "closeHandle"}),
            (std::set<std::string>{"CloseHandle", "GetLastError"}));
  EXPECT_EQ(sides().reached.at({"Desktop", "loadString"}),
            (std::set<std::string>{"GetLastError", "GetModuleHandleA",
                                   "LoadStringW", "WideCharToMultiByte"}));
  EXPECT_EQ(sides().logged.at({"Desktop", "hideWindow"}),
            (std::set<std::string>{"SetWindowPos"}));
}

TEST_F(OperationNames, EveryNameAFakeLogsIsKnown) {
  const std::set<std::string> names = known();
  for (const std::string& name : sides().allLogged) {
    EXPECT_EQ(names.count(name), 1u) << name << " is logged but not known";
  }
}

TEST_F(OperationNames, EveryKnownNameIsLoggedByAFakeAndCalledByWin32) {
  for (const std::string& name : known()) {
    EXPECT_EQ(sides().allLogged.count(name), 1u)
        << name << " is known but no fake logs it";
    EXPECT_EQ(sides().allCalled.count(name), 1u)
        << name << " is known but win32/ never calls it";
    EXPECT_EQ(kHelperCalls.count(name), 0u) << name;
  }
}

TEST_F(OperationNames, EveryWindowsFunctionWin32CallsIsAnOperationOrAStep) {
  const std::set<std::string> names = known();
  for (const std::string& name : sides().allCalled) {
    EXPECT_EQ(names.count(name) + kHelperCalls.count(name), 1u)
        << name
        << " is called by win32/ but is no operation's name nor a "
           "listed step";
  }
  for (const std::string& name : kHelperCalls) {
    EXPECT_EQ(sides().allCalled.count(name), 1u) << name << " is not called";
  }
}

// The name a fake operation logs is a function the same operation of
// win32/ reaches; and an operation of win32/ that reaches an operation's
// function is logged by its fake.
TEST_F(OperationNames, EachOperationLogsWhatWin32Calls) {
  for (const auto& [operation, names] : sides().logged) {
    const std::string what = operation.first + "::" + operation.second;
    const auto real = sides().reached.find(operation);
    ASSERT_NE(real, sides().reached.end()) << what << " has no Win32 side";
    for (const std::string& name : names) {
      EXPECT_EQ(real->second.count(name), 1u)
          << "Fake" << what << " logs " << name << ", which Win32" << what
          << " does not call";
    }
  }
  const std::set<std::string> names = known();
  for (const auto& [operation, calls] : sides().reached) {
    const bool callsAnOperation = std::any_of(
        calls.begin(), calls.end(),
        [&](const std::string& call) { return names.count(call) != 0; });
    const auto fake = sides().logged.find(operation);
    EXPECT_TRUE(!callsAnOperation ||
                (fake != sides().logged.end() && !fake->second.empty()))
        << "Win32" << operation.first << "::" << operation.second
        << " calls Windows but its fake logs nothing";
  }
}

}  // namespace
}  // namespace fake
