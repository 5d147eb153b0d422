// What the run report says and how: its header, UTF-8 lines ending in CR
// LF written one by one, error texts, bounded lists, and a failed write
// that silently ends the report.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fake/machine.h"
#include "report/bounded_list.h"
#include "report/header.h"
#include "report/report.h"
#include "report/report_name.h"
#include "report/report_text.h"
#include "support.h"

namespace {

// The tests here run the report code against a fake machine whose names, clock, files and failures
// each test sets up. A test starts a report, writes through it, and then compares the whole file
// byte by byte, or the log of system calls, with what it expects. The header's expected text is
// shared by many tests and doubles as a count of writes, so a change to the header has to be made
// in that list. Tests that loop over bounded lists or failing writes build a new machine for each
// case, because an earlier case's file and call log would spoil the comparison.
const std::u16string kReport = test::kReportPath;

// The writes of the header: the byte-order mark, then one per line.
const std::vector<std::string> kHeaderWrites = {
    "\xEF\xBB\xBF",
    "Client Agent for Brimvale uninstaller: run report\r\n",
    "Started: 2024-05-17 14:03:09.250 +02:00\r\n",
    "Computer: WORKSTATION7\r\n",
    "Account: SYSTEM\r\n",
    "Elevated: yes\r\n",
    "Windows: 10.0 build 19045, 64-bit\r\n",
    "Registry view: 32-bit (HKLM\\SOFTWARE\\WOW6432Node)\r\n",
    "Version: 1.0.0.1\r\n",
    "Program: C:\\Deploy\\UninstallAgent.exe\r\n",
    "Command line: \"C:\\Deploy\\UninstallAgent.exe\"\r\n",
    "Process: 4242\r\n",
    "Report: C:\\windows\\Temp\\UninstallAgent-20240517-140309-4242.log\r\n",
};

// Joins the first n writes. An n past the end gives them all, so a caller can ask for "what was
// written before write k" without checking the length.
std::string Joined(const std::vector<std::string>& writes, std::size_t n) {
  std::string text;
  for (std::size_t i = 0; i < n && i < writes.size(); ++i) {
    text += writes[i];
  }
  return text;
}

// The command line the run read, as the header lists it.
const std::u16string kCommandLine = u"\"C:\\Deploy\\UninstallAgent.exe\"";

// Must stay below kHeaderWrites: globals of one source file are initialised in the order they are
// defined, and this one reads the list.
const std::string kHeader = Joined(kHeaderWrites, kHeaderWrites.size());

struct ReportWriter : ::testing::Test {
  ReportWriter() { machine.files().addDirectory(test::kTemp); }

  report::Report Start() {
    return report::StartReport(machine.newFiles(), machine.systemInfo(),
                               machine.clock(), {{}, {}, kCommandLine});
  }
  std::string Content() {
    return machine.newFiles().content(kReport).value_or("(no file)");
  }

  fake::Machine machine;
};

TEST_F(ReportWriter, TheHeaderSaysWhenWhereAsWhomWhichVersionFromWhere) {
  report::Report report = Start();
  EXPECT_EQ(Content(), kHeader);
  // The third field is the day of the week (5, a Friday), not the day of the month. The finish
  // line takes its date from this local time but its "+4.321" from the clock advanced below; the
  // two are set independently.
  machine.systemInfo().setLocalTime({2024, 5, 5, 17, 14, 7, 41, 0});
  machine.clock().advance(4321);
  report::FinishReport(report, machine.systemInfo());
  EXPECT_EQ(Content(),
            kHeader + "+4.321 Finished: 2024-05-17 14:07:41.000\r\n");
}

TEST_F(ReportWriter, HeaderFactsAreUtf8AndZeroPadded) {
  machine.systemInfo().setLocalTime({2031, 1, 4, 2, 3, 4, 5, 6});
  // The offset is local time less system time, rounded to the minute: 03:04:05.006 on the 2nd less
  // 23:34:05.009 on the 1st is 3 h 29 min 59.997 s, shown as +03:30. Cutting off the seconds would
  // give +03:29. The pair also crosses midnight, so the dates have to count too.
  machine.systemInfo().setSystemTime({2031, 1, 3, 1, 23, 34, 5, 9});
  machine.systemInfo().setComputerName(u"B\u00DCRO-7");
  machine.systemInfo().setUserName(u"\u0410\u0434\u043C\u0438\u043D");
  machine.systemInfo().setProcessId(7);
  machine.systemInfo().setModuleFileName(u"C:\\D\u00E9ploiement\\Un.exe");
  report::Report report = Start();
  // Date and time fields are padded to two digits in the name, while the process number stands as
  // it is.
  EXPECT_EQ(report.Path(),
            u"C:\\windows\\Temp\\UninstallAgent-20310102-030405-7.log");
  EXPECT_EQ(
      machine.newFiles().content(report.Path()),
      "\xEF\xBB\xBF"
      "Client Agent for Brimvale uninstaller: run report\r\n"
      "Started: 2031-01-02 03:04:05.006 +03:30\r\n"
      "Computer: B\xC3\x9CRO-7\r\n"
      "Account: \xD0\x90\xD0\xB4\xD0\xBC\xD0\xB8\xD0\xBD\r\n"
      "Elevated: yes\r\n"
      "Windows: 10.0 build 19045, 64-bit\r\n"
      "Registry view: 32-bit (HKLM\\SOFTWARE\\WOW6432Node)\r\n"
      "Version: 1.0.0.1\r\n"
      "Program: C:\\D\xC3\xA9ploiement\\Un.exe\r\n"
      "Command line: \"C:\\Deploy\\UninstallAgent.exe\"\r\n"
      "Process: 7\r\n"
      "Report: C:\\windows\\Temp\\UninstallAgent-20310102-030405-7.log\r\n");
}

// No fact is cut to a buffer: names and paths longer than any the system
// used to fix come whole, and so does a long error text.
TEST_F(ReportWriter, HeaderFactsAndErrorTextsComeWholeHoweverLong) {
  const std::u16string computer = u"WORKSTATION-" + std::u16string(300, u'7');
  const std::u16string account = u"svc-" + std::u16string(400, u'a');
  const std::u16string program =
      u"C:\\Deploy\\" + std::u16string(300, u'd') + u"\\UninstallAgent.exe";
  machine.systemInfo().setComputerName(computer);
  machine.systemInfo().setUserName(account);
  machine.systemInfo().setModuleFileName(program);
  const std::u16string text = u"A long text" + std::u16string(600, u'.');
  machine.systemInfo().setErrorText(1351, text + u"\r\n");
  report::Report report = Start();
  const std::string content = Content();
  // Looking for the fact between ": " and the line's end fails both when it is cut short and when
  // anything is added to it.
  for (const std::u16string& fact : {computer, account, program}) {
    EXPECT_NE(content.find(": " + report::Utf8(fact) + "\r\n"),
              std::string::npos);
  }
  EXPECT_EQ(report.ErrorText(1351), "error 1351: " + report::Utf8(text));
}

TEST_F(ReportWriter, AFactThatCannotBeReadSaysWhy) {
  machine.faults().fail("GetComputerNameW", 5);
  machine.faults().fail("GetUserNameW", 1332);  // no text for it here
  // No fault is injected for this one: the path is longer than the 32,767 characters Windows
  // allows, and the read ends in error 122, insufficient buffer.
  machine.systemInfo().setModuleFileName(u"C:\\" + std::u16string(40000, u'x'));
  report::Report report = Start();
  const std::string content = Content();
  EXPECT_NE(content.find("Computer: (unknown: error 5: Access is denied.)\r\n"),
            std::string::npos)
      << content;
  EXPECT_NE(content.find("Account: (unknown: error 1332)\r\n"),
            std::string::npos)
      << content;
  EXPECT_NE(content.find("Program: (unknown: error 122)\r\n"),
            std::string::npos)
      << content;
  // A fact that cannot be read costs only its own line; those after it are still written.
  EXPECT_NE(content.find("Process: 4242\r\n"), std::string::npos);
}

TEST_F(ReportWriter, EachLineIsWrittenAtOnceInOneWrite) {
  report::Report report = Start();
  const std::size_t headerWrites = machine.log().count("WriteFile");
  EXPECT_EQ(headerWrites, kHeaderWrites.size());
  report.Line("Service: running");
  EXPECT_EQ(Content(), kHeader + "+0.000 Service: running\r\n");
  // Seconds are not split into minutes, so 125007 ms reads "+125.007". An empty line still gets
  // its time and the space after it.
  machine.clock().advance(125007);
  report.Line("");
  EXPECT_EQ(Content(), kHeader + "+0.000 Service: running\r\n+125.007 \r\n");
  EXPECT_EQ(machine.log().count("WriteFile"), headerWrites + 2);
}

TEST_F(ReportWriter, NoTextCanBreakALine) {
  // Control characters become their Unicode pictures, U+2400 plus the code: CR (0x0D) turns into
  // U+240D, bytes E2 90 8D, and DEL has U+2421. Other line separators and malformed bytes become
  // U+FFFD, one for a whole overlong or cut sequence. The NUL case passes its length because a
  // plain literal would end at the NUL, and "Forged" is a separate literal because its F would be
  // read as part of the hex escape.
  const std::pair<std::string, std::string> cases[] = {
      {"plain text", "plain text"},
      {"C:\\Agent\r\nForged: line",
       "C:\\Agent\xE2\x90\x8D\xE2\x90\x8A"
       "Forged: line"},
      {"tab\there", "tab\xE2\x90\x89here"},
      {std::string("nul\0here", 8), "nul\xE2\x90\x80here"},
      {"del\x7F", "del\xE2\x90\xA1"},
      {"next\xC2\x85line", "next\xEF\xBF\xBDline"},
      {"sep\xE2\x80\xA8line", "sep\xEF\xBF\xBDline"},
      {"bad \xFF byte", "bad \xEF\xBF\xBD byte"},
      {"overlong \xC0\x8A", "overlong \xEF\xBF\xBD"},  // no LF from it
      {"cut \xE2\x82", "cut \xEF\xBF\xBD"},
      {"\xE2\x82\xAC and \xF0\x9F\x98\x80",
       "\xE2\x82\xAC and \xF0\x9F\x98\x80"},
  };
  for (const auto& [text, shown] : cases) {
    EXPECT_EQ(report::VisibleLine(text), shown) << text;
  }
  report::Report report = Start();
  // Line applies the same replacement itself, so callers need not prepare their text; only the CR
  // LF that ends the line stays real.
  report.Line("Path: C:\\Agent\r\nRemains: nothing");
  EXPECT_EQ(
      Content(),
      kHeader +
          "+0.000 Path: C:\\Agent\xE2\x90\x8D\xE2\x90\x8ARemains: nothing\r\n");
}

TEST_F(ReportWriter, WideTextBecomesUtf8) {
  const std::pair<std::u16string, std::string> cases[] = {
      {u"ascii", "ascii"},
      {u"\u00E9\u20AC", "\xC3\xA9\xE2\x82\xAC"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},
      {std::u16string(1, char16_t{0xD800}) + u"x", "\xEF\xBF\xBDx"},
      {u"x" + std::u16string(1, char16_t{0xDC00}), "x\xEF\xBF\xBD"},
  };
  for (const auto& [text, utf8] : cases) {
    EXPECT_EQ(report::Utf8(text), utf8) << utf8;
  }
}

TEST_F(ReportWriter, AnsiTextBecomesUtf8ThroughTheSystem) {
  report::Report report = Start();
  EXPECT_EQ(report.FromAnsi("C:\\B\xFCro"), "C:\\B\xC3\xBCro");
  // Without refusing undefined bytes: what the code page has for them shows.
  EXPECT_EQ(test::CallArgs(machine.log(), "MultiByteToWideChar"),
            std::vector<std::string>{"0 0x0 C:\\B\xFCro"});
  // When the conversion fails, the ASCII characters are kept and the byte outside ASCII becomes
  // '?', so the path stays recognisable.
  machine.faults().fail("MultiByteToWideChar", 87);
  EXPECT_EQ(report.FromAnsi("C:\\B\xFCro"), "C:\\B?ro");
  EXPECT_EQ(report.FromAnsi(""), "");
}

TEST_F(ReportWriter, AnErrorIsItsNumberAndTheSystemsTextOnOneLine) {
  machine.systemInfo().setErrorText(1051, u"A stop control has been sent.\r\n");
  // A line break inside the text becomes one space and those at its end are dropped. A text of
  // nothing but a line break, as for 1921 below, counts as no text, leaving the number alone.
  machine.systemInfo().setErrorText(
      1300, u"Not all privileges\r\nreferenced are assigned.\r\n\r\n");
  machine.systemInfo().setErrorText(1920, u"Cannot open %1.\r\n");
  machine.systemInfo().setErrorText(1921, u"\r\n");
  report::Report report = Start();
  const std::pair<platform::Error, std::string> cases[] = {
      {5, "error 5: Access is denied."},
      {1051, "error 1051: A stop control has been sent."},
      {1300, "error 1300: Not all privileges referenced are assigned."},
      {1920, "error 1920: Cannot open %1."},  // inserts are left alone
      {1921, "error 1921"},
      {4242, "error 4242"},  // the system has no text for it
  };
  for (const auto& [error, text] : cases) {
    EXPECT_EQ(report.ErrorText(error), text);
  }
  const fake::Call call = machine.log().calls("FormatMessageW").at(0);
  EXPECT_EQ(call.args.at(0), "0x1200");  // FROM_SYSTEM | IGNORE_INSERTS
}

TEST_F(ReportWriter, WithoutAReportErrorsAndTextCostNoCall) {
  // An empty temporary path leaves the report inactive.
  machine.newFiles().setTempPath(u"");
  report::Report report = Start();
  ASSERT_FALSE(report.Active());
  const std::size_t calls = machine.log().calls().size();
  // An active report would give "error 5: Access is denied."; here the text is not looked up, as
  // nobody would read it.
  EXPECT_EQ(report.ErrorText(5), "error 5");
  EXPECT_EQ(report.FromAnsi("C:\\Agent"), "C:\\Agent");
  EXPECT_EQ(machine.log().calls().size(), calls);
}

TEST_F(ReportWriter, ABoundedListWritesItsFirstEntriesThenHowManyMore) {
  struct Case {
    std::size_t shown;
    int entries;
    std::string lines;
  };
  const Case cases[] = {
      {3, 0, ""},
      {3, 2, "+0.000   e1\r\n+0.000   e2\r\n"},
      {3, 3, "+0.000   e1\r\n+0.000   e2\r\n+0.000   e3\r\n"},
      {3, 4,
       "+0.000   e1\r\n+0.000   e2\r\n+0.000   e3\r\n+0.000   ... and 1 "
       "more\r\n"},
      {3, 25,
       "+0.000   e1\r\n+0.000   e2\r\n+0.000   e3\r\n+0.000   ... and 22 "
       "more\r\n"},
      {0, 2, "+0.000   ... and 2 more\r\n"},
  };
  for (const Case& c : cases) {
    fake::Machine m;
    m.files().addDirectory(test::kTemp);
    report::Report report = report::StartReport(
        m.newFiles(), m.systemInfo(), m.clock(), {{}, {}, kCommandLine});
    {
      report::BoundedList list(report, c.shown);
      for (int i = 1; i <= c.entries; ++i) {
        list.Add("e" + std::to_string(i));
      }
      EXPECT_EQ(list.Count(), static_cast<std::size_t>(c.entries));
    }  // the destructor writes the count
    report.Line("after");
    EXPECT_EQ(m.newFiles().content(report.Path()),
              kHeader + c.lines + "+0.000 after\r\n")
        << c.shown << " of " << c.entries;
  }
}

TEST_F(ReportWriter, ABoundedListWritesAsEntriesComeAndCountsOnce) {
  report::Report report = Start();
  // The third argument replaces the default two-space indent; the space after the time comes on
  // top of it.
  report::BoundedList list(report, 2, "    ");
  list.Add("read 1: stop pending, checkpoint 1");
  EXPECT_EQ(Content(),
            kHeader + "+0.000     read 1: stop pending, checkpoint 1\r\n");
  list.Add("read 2");
  list.Add("read 3");
  list.Finish();
  // Finishing twice must not write the count twice.
  list.Finish();
  EXPECT_EQ(Content(), kHeader +
                           "+0.000     read 1: stop pending, checkpoint 1\r\n"
                           "+0.000     read 2\r\n"
                           "+0.000     ... and 1 more\r\n");
}

// A failed write ends the report: the lines before it stay, the file is
// closed at once, and nothing more is read, written or asked.
TEST_F(ReportWriter, AFailedWriteStopsTheReportSilently) {
  std::vector<std::string> writes = kHeaderWrites;
  writes.push_back("+0.000 Service: stopped\r\n");
  for (const unsigned failing : {1u, 3u, 13u}) {
    SCOPED_TRACE(failing);
    fake::Machine m;
    m.files().addDirectory(test::kTemp);
    m.faults().fail("WriteFile", platform::kErrorDiskFull, "", failing);
    report::Report report = report::StartReport(
        m.newFiles(), m.systemInfo(), m.clock(), {{}, {}, kCommandLine});
    report.Line("Service: stopped");  // the 13th write
    const std::size_t calls = m.log().calls().size();
    EXPECT_FALSE(report.Active());
    EXPECT_EQ(report.Path(), kReport);  // what was written stays there
    EXPECT_EQ(m.openHandleCount(), 0u);
    EXPECT_EQ(m.log().calls().back().op, "CloseHandle");
    EXPECT_EQ(m.log().count("WriteFile"), failing);
    report.Line("never written");
    EXPECT_EQ(report.ErrorText(5), "error 5");
    report::BoundedList list(report, 1);
    list.Add("a");
    list.Add("b");
    list.Finish();
    report::FinishReport(report, m.systemInfo());
    EXPECT_EQ(m.log().calls().size(), calls) << m.log().text();
    EXPECT_EQ(m.newFiles().content(kReport), Joined(writes, failing - 1));
    EXPECT_EQ(m.badCloses(), 0u);
  }
}

TEST_F(ReportWriter, AFailedCreationIsNoCrashAndNothingElse) {
  machine.faults().fail("CreateFileW", platform::kErrorAccessDenied);
  report::Report report = Start();
  report.Line("Service: stopped");
  report::FinishReport(report, machine.systemInfo());
  // The full list of calls shows the order, with time and process number read before the file is
  // created, and that a denied creation is neither tried again nor followed by reading the
  // header's facts.
  EXPECT_EQ(machine.log().ops(),
            (std::vector<std::string>{"GetLocalTime", "GetCurrentProcessId",
                                      "GetTempPathW", "CreateFileW"}));
}

TEST_F(ReportWriter, ReportNamesTellTheRunAndTheAttempt) {
  // Milliseconds are not part of the name. Attempt 0 adds no suffix and a later one adds its
  // number, as "-9" below, after a process number that may take the full 32-bit range.
  const platform::LocalTime time{2025, 12, 3, 31, 23, 59, 58, 999};
  EXPECT_EQ(report::ReportName(time, 12, 0),
            u"UninstallAgent-20251231-235958-12.log");
  EXPECT_EQ(report::ReportName(time, 4294967295u, 9),
            u"UninstallAgent-20251231-235958-4294967295-9.log");
  EXPECT_EQ(report::LocalTimeText({2024, 2, 4, 29, 0, 0, 0, 0}),
            "2024-02-29 00:00:00");
}

}  // namespace
