// /LOG never puts the run's report where the run deletes it, nor on a
// device: a path inside the install directory's LOG or DRINFO, or one of
// its top-level scratch files (*.log, *.tmp), however spelled or reached,
// and a device's name, leave the report in the temporary directory, the
// header saying which path was asked for and why it was not used; the run
// then neither keeps nor deletes its own report, and the event names where
// it is. A directory takes the report under its usual name.
#include <gtest/gtest.h>

#include <string>

#include "fake/wide_text.h"
#include "support.h"

namespace {

using fake::narrow;
using fake::widen;

const std::string kTempReport = narrow(test::kReportPath);
const std::string kUsualName = "UninstallAgent-20240517-140309-4242.log";

struct Case {
  const char* asked;
  std::string where;   // the report's path
  std::string header;  // the end of the header's "Report:" line
};

std::string NotUsed(const std::string& asked, const std::string& why) {
  return " (/LOG asked for " + asked + ", not used: " + why + ")";
}

TEST(ReportPlace, NeverWhereTheRunDeletesNorOnADevice) {
  const std::string log = "inside C:\\Agent\\LOG, which the run deletes";
  const std::string scratch =
      "a scratch file (*.log, *.tmp) of C:\\Agent, which the run deletes";
  const std::string device = "it names a device, not a file";
  const Case cases[] = {
      {"C:\\Agent\\LOG\\uninstall.log", kTempReport,
       NotUsed("C:\\Agent\\LOG\\uninstall.log", log)},
      {"C:\\Agent\\LOG\\", kTempReport, NotUsed("C:\\Agent\\LOG\\", log)},
      {"c:\\agent\\log\\new\\u.log", kTempReport,
       NotUsed("c:\\agent\\log\\new\\u.log",
               "inside C:\\Agent\\LOG, which the run deletes")},
      {"C:\\Agent\\DRINFO\\u.txt", kTempReport,
       NotUsed("C:\\Agent\\DRINFO\\u.txt",
               "inside C:\\Agent\\DRINFO, which the run deletes")},
      {"C:\\Agent\\uninstall.log", kTempReport,
       NotUsed("C:\\Agent\\uninstall.log", scratch)},
      {"C:\\Agent\\bin\\..\\U.TMP", kTempReport,
       NotUsed("C:\\Agent\\bin\\..\\U.TMP", scratch)},
      {"C:\\Agent", kTempReport, NotUsed("C:\\Agent", scratch)},
      // Through a link to LOG: where it really is counts.
      {"C:\\logs\\toagent\\u.log", kTempReport,
       NotUsed("C:\\logs\\toagent\\u.log", log)},
      {"C:\\NUL", kTempReport, NotUsed("C:\\NUL", device)},
      {"C:\\logs\\nul.log", kTempReport, NotUsed("C:\\logs\\nul.log", device)},
      {"C:\\logs\\Com1", kTempReport, NotUsed("C:\\logs\\Com1", device)},
      {"C:\\logs\\LPT1.txt", kTempReport,
       NotUsed("C:\\logs\\LPT1.txt", device)},
      {"C:\\logs\\con .log", kTempReport,
       NotUsed("C:\\logs\\con .log", device)},
      {"\\\\.\\C:\\logs\\u.log", kTempReport,
       NotUsed("\\\\.\\C:\\logs\\u.log", "a device's path, not a file")},
      // What the run does not delete is used as asked.
      {"C:\\Agent\\uninstall.txt", "C:\\Agent\\uninstall.txt",
       " (as /LOG asked)"},
      {"C:\\logs\\nullify.log", "C:\\logs\\nullify.log", " (as /LOG asked)"},
      // A directory: the usual name in it.
      {"C:\\logs", "C:\\logs\\" + kUsualName,
       " (in the directory /LOG asked for)"},
      {"C:\\logs\\", "C:\\logs\\" + kUsualName,
       " (in the directory /LOG asked for)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    auto machine = test::AgentMachine();
    machine->files().addDirectory("C:\\logs");
    machine->files().addDirectory("C:\\Agent\\bin");
    machine->files().addDirectoryLink("C:\\logs\\toagent", "C:\\Agent\\LOG");
    // Quoted only where it holds a space: a backslash before a closing
    // quote would escape it.
    const std::u16string asked = u"/LOG=" + widen(c.asked);
    machine->systemInfo().setCommandLine(
        u"\"C:\\Deploy\\UninstallAgent.exe\" " +
        (asked.find(u' ') == std::u16string::npos ? asked
                                                  : u"\"" + asked + u"\""));
    EXPECT_EQ(test::RunProgram(*machine), 1);
    const std::string content =
        machine->newFiles().content(widen(c.where)).value_or("(none)");
    EXPECT_NE(content.find("\r\nReport: " + c.where + c.header + "\r\n"),
              std::string::npos)
        << content;
    // Neither kept nor deleted by its own run.
    EXPECT_NE(content.find(" Result: complete\r\n"), std::string::npos)
        << content;
    EXPECT_TRUE(machine->files().exists(c.where));
    ASSERT_EQ(machine->eventLog().entries().size(), 1u);
    EXPECT_EQ(narrow(machine->eventLog().entries()[0].strings.at(3)), c.where);
  }
}

// Whatever its name, what the asked path opened must be a file on a disk,
// as its handle tells; otherwise the temporary directory takes the report.
TEST(ReportPlace, WhatOpenedMustBeADiskFile) {
  auto machine = test::AgentMachine();
  machine->files().addDirectory("C:\\logs");
  machine->faults().fail("GetFileType", platform::kErrorInvalidHandle);
  machine->systemInfo().setCommandLine(
      u"\"C:\\Deploy\\UninstallAgent.exe\" /LOG=C:\\logs\\u.log");
  EXPECT_EQ(test::RunProgram(*machine), 1);
  const std::string content =
      machine->newFiles().content(test::kReportPath).value_or("(none)");
  EXPECT_NE(content.find("\r\nReport: " + kTempReport +
                         NotUsed("C:\\logs\\u.log",
                                 "what it opened is no file on a disk") +
                         "\r\n"),
            std::string::npos)
      << content;
}

}  // namespace
