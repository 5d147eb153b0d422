// Where the run report goes: always a new file in the temporary directory,
// the next name when one is taken, and no report at all (with nothing else
// read, created or written) when it cannot be made.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fake/delete_through_handle.h"
#include "fake/machine.h"
#include "fake/wide_text.h"
#include "product/constants.h"
#include "report/report.h"
#include "support.h"

namespace {

using test::kTemp;
// The names the default fake machine's run gets, for attempts 0, 1, ...
std::string Name(unsigned attempt) {
  // The date, time and process number in the stem are the fake machine's starting values, 14:03:09
  // on 17 May 2024 and process 4242. A test that changes the machine's clock or process number
  // cannot use these names as they stand.
  std::string name = "UninstallAgent-20240517-140309-4242";
  // Attempt 0 carries no number, so the first retry ends in "-4242-1.log" and the one after it in
  // "-4242-2.log".
  if (attempt > 0) {
    name += "-" + std::to_string(attempt);
  }
  return name + ".log";
}
// Puts the separator in itself, so kTemp has to be without a trailing backslash. The result is
// compared both with call arguments and with entries of the file tree, which are narrow strings.
std::string InTemp(unsigned attempt) {
  return std::string(kTemp) + "\\" + Name(attempt);
}
// Each byte becomes one UTF-16 unit with no code page involved. That is right for ASCII only,
// which is all the tests in this file hand to it.
std::u16string Wide(const std::string& ascii) {
  return {ascii.begin(), ascii.end()};
}

// No report: nothing but the names' creation was attempted, nothing in
// the tree changed, every handle is closed, and later lines go nowhere.
void ExpectNoReport(fake::Machine& machine, report::Report& report,
                    const std::vector<std::string>& before,
                    std::size_t creations) {
  // creations counts the CreateFileW calls made up to this point, refused ones included. It tells
  // a start that gave up before trying a name (0) from one that tried a name and failed.
  EXPECT_FALSE(report.Active());
  EXPECT_TRUE(report.Path().empty());
  EXPECT_EQ(machine.log().count("CreateFileW"), creations);
  // The count is taken after the start and before the two calls below, so comparing it again shows
  // that neither writing a line nor finishing an inactive report reaches the system at all. The
  // log's text is printed on a mismatch to show which call slipped in.
  const std::size_t calls = machine.log().calls().size();
  report.Line("a line that goes nowhere");
  report::FinishReport(report, machine.systemInfo());
  EXPECT_EQ(machine.log().calls().size(), calls) << machine.log().text();
  // These are counted over the machine's whole life, not just since the start. An arrangement that
  // used one of them itself would make the check fail.
  for (const char* op : {"WriteFile", "GetComputerNameW", "GetUserNameW",
                         "GetModuleFileNameW", "FormatMessageW"}) {
    EXPECT_EQ(machine.log().count(op), 0u) << op;
  }
  // before has to be a snapshot taken after the test planted its own entries, otherwise those
  // would count as changes made by the report.
  EXPECT_EQ(machine.files().snapshot(), before);
  EXPECT_EQ(machine.openHandleCount(), 0u);
  EXPECT_EQ(machine.badCloses(), 0u);
}

// Googletest builds a new fixture for each TEST_F, so each starts on its own machine with an
// existing, empty temporary directory. The table tests below need a machine per row and build
// their own instead of using this one.
struct ReportCreation : ::testing::Test {
  ReportCreation() { machine.files().addDirectory(kTemp); }

  // Starting is a separate step, not part of the constructor, because a test must first plant
  // taken names or set another temporary path. Entries added after this call no longer affect the
  // choice of the name.
  report::Report Start() {
    return report::StartReport(machine.newFiles(), machine.systemInfo(),
                               machine.clock());
  }
  fake::Machine machine;
};

TEST_F(ReportCreation, AFreshNameIsCreatedNewInTheTemporaryDirectory) {
  report::Report report = Start();
  ASSERT_TRUE(report.Active());
  EXPECT_EQ(report.Path(), Wide(InTemp(0)));
  const std::vector<fake::Call> creates = machine.log().calls("CreateFileW");
  // Fatal on a mismatch, since the next check indexes the first element.
  ASSERT_EQ(creates.size(), 1u);
  // Write access, shared for reading, CREATE_NEW, normal attributes and
  // FILE_FLAG_OPEN_REPARSE_POINT.
  EXPECT_EQ(creates[0].args,
            (std::vector<std::string>{InTemp(0), "0x40000000", "0x1", "1",
                                      "0x200080"}));
  EXPECT_TRUE(machine.files().exists(InTemp(0)));
  // Finishing also closes the file: the report turns inactive and no handle is left open, while
  // badCloses shows that no handle was closed wrongly on the way.
  report::FinishReport(report, machine.systemInfo());
  EXPECT_FALSE(report.Active());
  EXPECT_EQ(machine.openHandleCount(), 0u);
  EXPECT_EQ(machine.badCloses(), 0u);
}

// Whatever has the name, it is neither opened nor changed, and the report
// goes to the next name.
TEST_F(ReportCreation, ATakenNameIsPassedOverUntouched) {
  // plant is a plain function pointer, so the lambdas in the table cannot capture anything. The
  // path to occupy is passed in for that reason.
  struct Case {
    const char* what;
    void (*plant)(fake::Machine&, const std::string&);
  };
  const Case cases[] = {
      {"a file",
       [](fake::Machine& m, const std::string& path) {
         m.files().addFile(path);
         // Gives the file text of its own, so that a report which opened and truncated or appended
         // to it would show up in the content comparison further down.
         m.newFiles().setContent(Wide(path), "planted\r\n");
       }},
      {"a read-only file",
       [](fake::Machine& m, const std::string& path) {
         m.files().addFile(path, platform::kFileAttributeReadOnly);
       }},
      {"a file link",
       [](fake::Machine& m, const std::string& path) {
         m.files().addFile(path, platform::kFileAttributeReparsePoint);
       }},
      {"a directory link",
       [](fake::Machine& m, const std::string& path) {
         m.files().addDirectory("C:\\Elsewhere");
         m.files().addDirectoryLink(path, "C:\\Elsewhere");
       }},
      {"a dangling directory link",
       [](fake::Machine& m, const std::string& path) {
         // C:\Missing is never created. The name counts as taken by the link itself, even though
         // following it would lead nowhere.
         m.files().addDirectoryLink(path, "C:\\Missing");
       }},
      {"a directory",
       [](fake::Machine& m, const std::string& path) {
         m.files().addDirectory(path);
       }},
  };
  for (const Case& c : cases) {
    fake::Machine m;
    m.files().addDirectory(kTemp);
    c.plant(m, InTemp(0));
    // Taken after planting and before the start, so the planted entry belongs to the state that
    // must come through unchanged.
    const std::vector<std::string> before = m.files().snapshot();
    // Optional, so that an entry with no content to read can be compared in the same way as a file
    // with text.
    const std::optional<std::string> planted =
        m.newFiles().content(Wide(InTemp(0)));
    {
      // The inner block ends the report's life before the checks. FinishReport is not called here,
      // so the handle count of 0 below shows that destroying a report is enough to close its file.
      report::Report report =
          report::StartReport(m.newFiles(), m.systemInfo(), m.clock());
      EXPECT_EQ(report.Path(), Wide(InTemp(1))) << c.what;
      report.Line("more");
    }
    EXPECT_EQ(m.newFiles().content(Wide(InTemp(0))), planted) << c.what;
    std::vector<std::string> after = m.files().snapshot();
    // Drops the new report's own entry, after which the tree must equal the earlier snapshot. A
    // snapshot line starts with the path and a space, and including that space in the prefix keeps
    // a longer name that merely begins the same way from being dropped too.
    after.erase(std::remove_if(after.begin(), after.end(),
                               [](const std::string& line) {
                                 return line.rfind(InTemp(1) + " ", 0) == 0;
                               }),
                after.end());
    EXPECT_EQ(after, before) << c.what;
    // One creation refused because attempt 0 is taken, one that succeeds for attempt 1. A third
    // call would mean the planted entry had been opened or probed.
    EXPECT_EQ(m.log().count("CreateFileW"), 2u) << c.what;
    EXPECT_EQ(m.openHandleCount(), 0u) << c.what;
  }
}

// Attempts 0, 1 and 2 are taken, so the fourth creation succeeds with suffix 3. The call count
// shows that the names are tried one by one, without a search for a free one beforehand.
TEST_F(ReportCreation, EachTakenNameMovesOnToTheNext) {
  for (unsigned attempt = 0; attempt < 3; ++attempt) {
    machine.files().addFile(InTemp(attempt));
  }
  report::Report report = Start();
  EXPECT_EQ(report.Path(), Wide(InTemp(3)));
  EXPECT_EQ(machine.log().count("CreateFileW"), 4u);
}

TEST_F(ReportCreation, TheLastNameWithinTheBoundIsUsed) {
  // Leaves just the last permitted name free. With a bound of 10, attempts 0 to 8 are planted and
  // the report must get "-9". Together with the next test this pins the bound from both sides.
  for (unsigned attempt = 0; attempt + 1 < product::kReportNameAttempts;
       ++attempt) {
    machine.files().addFile(InTemp(attempt));
  }
  report::Report report = Start();
  EXPECT_EQ(report.Path(), Wide(InTemp(product::kReportNameAttempts - 1)));
}

TEST_F(ReportCreation, EveryNameTakenMeansNoReport) {
  for (unsigned attempt = 0; attempt < product::kReportNameAttempts;
       ++attempt) {
    machine.files().addFile(InTemp(attempt));
  }
  // With a bound of 10, attempts 0 to 9 are the names that may be tried and this one is attempt
  // 10. The exact creation count passed below shows that it is never reached.
  machine.files().addFile(InTemp(product::kReportNameAttempts));  // beyond
  const std::vector<std::string> before = machine.files().snapshot();
  report::Report report = Start();
  ExpectNoReport(machine, report, before, product::kReportNameAttempts);
}

// Any failure but a taken name ends the attempt at once: trying other names
// in the same directory would fail the same way.
TEST_F(ReportCreation, AFailureOtherThanATakenNameMeansNoReport) {
  // creations says how far the start got: 0 when no usable temporary path was found, 1 when the
  // first name failed, 2 when a taken name came before the failure.
  struct Case {
    const char* what;
    void (*arrange)(fake::Machine&);
    std::size_t creations;
  };
  const Case cases[] = {
      {"GetTempPathW fails",
       [](fake::Machine& m) { m.faults().fail("GetTempPathW", 5); }, 0},
      {"no temporary path",
       [](fake::Machine& m) { m.newFiles().setTempPath(u""); }, 0},
      {"the temporary path does not fit",
       [](fake::Machine& m) {
         // 3 + 300 + 1 = 304 characters, more than the 260 of MAX_PATH. A path cut to fit would
         // name some other directory, so no creation may be tried.
         m.newFiles().setTempPath(u"C:\\" + std::u16string(300, u'x') + u"\\");
       },
       0},
      {"the temporary directory is missing",
       [](fake::Machine& m) { m.newFiles().setTempPath(u"C:\\NoTemp\\"); }, 1},
      {"the temporary directory is a file",
       [](fake::Machine& m) {
         // The path is obtained normally here, and only the creation finds out that its parent is
         // not a directory. That is why one call is expected and not none.
         m.files().addFile("C:\\TempFile");
         m.newFiles().setTempPath(u"C:\\TempFile\\");
       },
       1},
      {"access denied",
       [](fake::Machine& m) { m.faults().fail("CreateFileW", 5); }, 1},
      {"disk full",
       [](fake::Machine& m) { m.faults().fail("CreateFileW", 112); }, 1},
      {"access denied after a taken name",
       [](fake::Machine& m) {
         m.files().addFile(InTemp(0));
         // The last argument aims the failure at the second CreateFileW. The first meets the taken
         // name and moves on, the second is denied and ends the attempt, so 2 creations are
         // expected and not 3.
         m.faults().fail("CreateFileW", 5, "", 2);
       },
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake::Machine m;
    m.files().addDirectory(kTemp);
    c.arrange(m);
    // Some arrangements add files of their own, so the snapshot must come after them.
    const std::vector<std::string> before = m.files().snapshot();
    report::Report report =
        report::StartReport(m.newFiles(), m.systemInfo(), m.clock());
    ExpectNoReport(m, report, before, c.creations);
  }
}

TEST_F(ReportCreation, ATemporaryPathWithoutABackslashGetsOne) {
  // The fake's path lacks the trailing backslash here. Joined without one, the name would become
  // "TempUninstallAgent-..." in C:\windows instead of a file in Temp.
  machine.newFiles().setTempPath(u"C:\\windows\\Temp");
  report::Report report = Start();
  EXPECT_EQ(report.Path(), Wide(InTemp(0)));
}

TEST_F(ReportCreation,
       TheReportIsTheOnlyFileCreatedAndOnlyInTheTemporaryDirectory) {
  machine.files().addFile(InTemp(0));
  {
    report::Report report = Start();
    report.Line("one line");
    report::FinishReport(report, machine.systemInfo());
  }
  for (const fake::Call& call : machine.log().calls("CreateFileW")) {
    // Covers the refused name as well as the one created: each path tried must begin with the
    // temporary directory and its separator.
    EXPECT_EQ(call.args.at(0).rfind(std::string(kTemp) + "\\", 0), 0u)
        << call.args.at(0);
  }
  std::vector<std::string> created;
  for (const std::string& line : machine.files().snapshot()) {
    // Cuts a snapshot line at its first space to get the path. This works because no path in this
    // test contains a space.
    created.push_back(line.substr(0, line.find(' ')));
  }
  std::sort(created.begin(), created.end());
  // The report with suffix 1 comes before the one without a suffix because the list is sorted by
  // character: after "4242", "-" (0x2D) is lower than "." (0x2E).
  EXPECT_EQ(created,
            (std::vector<std::string>{"C:", "C:\\windows", "C:\\windows\\Temp",
                                      InTemp(1), InTemp(0)}));
}

TEST_F(ReportCreation, TheFileCannotBeDeletedWhileTheReportIsOpen) {
  report::Report report = Start();
  // 32 is ERROR_SHARING_VIOLATION. The report's handle shares reading only, so an open that asks
  // for the right to delete is refused until Close gives the handle up, after which the same
  // deletion returns 0.
  EXPECT_EQ(fake::deleteThroughHandle(machine.files(), InTemp(0)), 32u);
  report.Close();
  EXPECT_EQ(fake::deleteThroughHandle(machine.files(), InTemp(0)), 0u);
}

// /LOG: the report goes where asked, under the same rules as in the
// temporary directory: created new, never through a link, a taken name
// passed over for a new one beside it. Where it cannot be created there,
// it goes to the temporary directory, and its header says what was asked
// and why it was not used.
TEST(ReportWhereAsked, TheReportGoesWhereAskedOrSaysWhyNot) {
  const std::string temp = InTemp(0);
  struct Case {
    const char* what;
    // A std::function, unlike the plain pointer in the earlier tables, because the rows built by
    // takenBy carry a captured plant.
    std::function<void(fake::Machine&)> arrange;
    std::u16string asked;
    std::string path;  // where the report is
    std::string note;  // what the header's Report line adds
  };
  // Wraps a row's plant so that C:\logs exists before it runs. The plant is moved into the
  // returned closure, which therefore stays usable after this call has ended.
  const auto takenBy = [](std::function<void(fake::Machine&)> plant) {
    return [plant = std::move(plant)](fake::Machine& m) {
      m.files().addDirectory("C:\\logs");
      plant(m);
    };
  };
  const Case cases[] = {
      {"a fresh name", takenBy([](fake::Machine&) {}), u"C:\\logs\\u.log",
       "C:\\logs\\u.log", " (as /LOG asked)"},
      {"a name taken by a file", takenBy([](fake::Machine& m) {
         m.files().addFile("C:\\logs\\u.log");
         m.newFiles().setContent(u"C:\\logs\\u.log", "planted\r\n");
       }),
       u"C:\\logs\\u.log", "C:\\logs\\u-1.log",
       " (/LOG asked for C:\\logs\\u.log, a name already taken)"},
      {"a name taken by a dangling link", takenBy([](fake::Machine& m) {
         m.files().addDirectoryLink("C:\\logs\\u.log", "C:\\Missing");
       }),
       u"C:\\logs\\u.log", "C:\\logs\\u-1.log",
       " (/LOG asked for C:\\logs\\u.log, a name already taken)"},
      {"three names taken", takenBy([](fake::Machine& m) {
         // The search continues past the first number to u-3.log, while the note still names just
         // what was asked for, not the names passed over.
         for (const char* name : {"u.log", "u-1.log", "u-2.log"}) {
           m.files().addFile(std::string("C:\\logs\\") + name);
         }
       }),
       u"C:\\logs\\u.log", "C:\\logs\\u-3.log",
       " (/LOG asked for C:\\logs\\u.log, a name already taken)"},
      {"a taken name without an extension, in a directory with a dot",
       [](fake::Machine& m) {
         // The number goes before the extension, and the dot in the directory's name must not be
         // taken for one. Splitting at the last dot of the whole path would give
         // C:\my-1.logs\report instead of report-1.
         m.files().addDirectory("C:\\my.logs");
         m.files().addFile("C:\\my.logs\\report");
       },
       u"C:\\my.logs\\report", "C:\\my.logs\\report-1",
       " (/LOG asked for C:\\my.logs\\report, a name already taken)"},
      {"every name taken", takenBy([](fake::Machine& m) {
         m.files().addFile("C:\\logs\\u.log");
         // Starts at 1 because u.log itself is the first of the permitted names. With a bound of
         // 10 that leaves the 9 names beside it which the note counts.
         for (unsigned i = 1; i < product::kReportNameAttempts; ++i) {
           m.files().addFile("C:\\logs\\u-" + std::to_string(i) + ".log");
         }
       }),
       u"C:\\logs\\u.log", temp,
       " (/LOG asked for C:\\logs\\u.log, not used: it and 9 names beside it "
       "are taken)"},
      {"no such directory", [](fake::Machine&) {}, u"C:\\nodir\\u.log", temp,
       " (/LOG asked for C:\\nodir\\u.log, not used: error 3: The system "
       "cannot find the path specified.)"},
      {"refused", takenBy([](fake::Machine& m) {
         // The failure is limited to paths holding C:\logs, so the fallback creation in the
         // temporary directory still succeeds.
         m.faults().fail("CreateFileW", 5, "C:\\logs");
       }),
       u"C:\\logs\\u.log", temp,
       " (/LOG asked for C:\\logs\\u.log, not used: error 5: Access is "
       "denied.)"},
      {"a relative path", takenBy([](fake::Machine&) {}), u"u.log", temp,
       " (/LOG asked for u.log, not used: not a full path of a drive or a "
       "share)"},
      {"a drive-relative path", takenBy([](fake::Machine&) {}), u"C:u.log",
       temp,
       " (/LOG asked for C:u.log, not used: not a full path of a drive or a "
       "share)"},
      {"a rooted path", takenBy([](fake::Machine&) {}), u"\\logs\\u.log", temp,
       " (/LOG asked for \\logs\\u.log, not used: not a full path of a drive "
       "or a share)"},
      {"a device path", takenBy([](fake::Machine&) {}),
       u"\\\\.\\C:\\logs\\u.log", temp,
       " (/LOG asked for \\\\.\\C:\\logs\\u.log, not used: not a full path of "
       "a drive or a share)"},
      {"a long-path form", takenBy([](fake::Machine&) {}),
       u"\\\\?\\C:\\logs\\u.log", temp,
       " (/LOG asked for \\\\?\\C:\\logs\\u.log, not used: not a full path of "
       "a drive or a share)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake::Machine m;
    m.files().addDirectory(kTemp);
    c.arrange(m);
    const std::vector<std::string> before = m.files().snapshot();
    // Read for each row, though in several nothing stands there. The value is then empty and must
    // still be empty at the end.
    std::optional<std::string> planted =
        m.newFiles().content(u"C:\\logs\\u.log");
    {
      report::Report report = report::StartReport(m.newFiles(), m.systemInfo(),
                                                  m.clock(), {c.asked, {}});
      EXPECT_EQ(report.Path(), Wide(c.path));
      report::FinishReport(report, m.systemInfo());
    }
    const std::string content =
        m.newFiles().content(Wide(c.path)).value_or("(none)");
    // The line break on each side makes this a match of the whole line, so a note with extra or
    // missing text fails.
    EXPECT_NE(content.find("\r\nReport: " + c.path + c.note + "\r\n"),
              std::string::npos)
        << content;
    // Nothing was created but the report, nothing else changed.
    std::vector<std::string> after = m.files().snapshot();
    after.erase(std::remove_if(after.begin(), after.end(),
                               [&](const std::string& line) {
                                 return line.rfind(c.path + " ", 0) == 0;
                               }),
                after.end());
    EXPECT_EQ(after, before);
    // Where the asked name was free, that file is the report itself. In the other rows it must
    // hold exactly what was planted, or still not exist.
    EXPECT_EQ(m.newFiles().content(u"C:\\logs\\u.log"),
              c.path == "C:\\logs\\u.log" ? std::optional(content) : planted);
    // Each name, asked for or beside it, was created new, never through
    // a link; a path not absolute was never tried.
    for (const fake::Call& call : m.log().calls("CreateFileW")) {
      EXPECT_EQ(call.args.at(3), "1") << call.args.at(0);
      // 0x200000 is FILE_FLAG_OPEN_REPARSE_POINT and 0x80 the normal attribute. The fallback
      // creation in the temporary directory is held to the same flags.
      EXPECT_EQ(call.args.at(4), "0x200080") << call.args.at(0);
      EXPECT_TRUE(call.args.at(0).rfind("C:\\", 0) == 0) << call.args.at(0);
    }
    EXPECT_EQ(m.openHandleCount(), 0u);
  }
}

// The whole run with /LOG: its report where asked and nowhere else, the
// rest of the run as without it.
TEST(ReportWhereAsked, TheRunIsTheSameWithTheReportElsewhere) {
  // Three spellings that must mean the same: joined by "=", in lower case with a quoted path, and
  // with a dash and a further switch after the path.
  for (const char16_t* given :
       {u"/LOG=C:\\logs\\u.log", u"/log \"C:\\logs\\u.log\"",
        u"-LOG C:\\logs\\u.log /S"}) {
    SCOPED_TRACE(fake::narrow(given));
    auto machine = test::AgentMachine();
    machine->files().addDirectory("C:\\logs");
    machine->systemInfo().setCommandLine(
        u"\"C:\\Deploy\\UninstallAgent.exe\" " + std::u16string(given));
    EXPECT_EQ(test::RunProgram(*machine), 1);
    // The default place must stay empty, which rules out a report started there first and then
    // moved or copied.
    EXPECT_FALSE(machine->newFiles().content(test::kReportPath).has_value());
    const std::string content =
        machine->newFiles().content(u"C:\\logs\\u.log").value_or("");
    EXPECT_NE(content.find("\r\nReport: C:\\logs\\u.log (as /LOG asked)\r\n"),
              std::string::npos)
        << content;
    // Unlike the Report line, which is matched from the start of its line, these two have
    // something before their text, hence the leading space.
    EXPECT_NE(content.find(" Result: complete\r\n"), std::string::npos);
    EXPECT_NE(content.find(" Finished: "), std::string::npos);
    ASSERT_EQ(machine->eventLog().entries().size(), 1u);
    // The event's strings run: outcome, exit code, version, report path. Index 3 must follow the
    // report to the place asked for.
    EXPECT_EQ(machine->eventLog().entries()[0].strings.at(3),
              u"C:\\logs\\u.log");
    // The summary file goes beside the report under the same stem, so /LOG moves both.
    EXPECT_TRUE(machine->newFiles().content(u"C:\\logs\\u.json"));
  }
}

}  // namespace
