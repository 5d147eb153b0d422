// The run's summary as machines read it: what remains by kind, the
// Summary line within its bound whatever the path, the JSON's escaping,
// and the summary file created beside the report as the report is.
#include "app/run_summary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/remaining_kinds.h"
#include "fake/wide_text.h"
#include "product/constants.h"
#include "report/json_text.h"
#include "report/report_text.h"
#include "report/summary_file.h"
#include "support.h"

namespace {

using app::Outcome;
using app::RemainingKinds;
using Kinds = std::vector<std::string>;

// Each part of the Remains line as it names what remains: by its label's
// keyword, what could not be read apart, the kept install path as its own
// kind, each kind once.
TEST(RunSummary, WhatRemainsByKind) {
  RemainingKinds kinds;
  kinds.Add("service", "", "service marked for deletion");
  kinds.Add("registry tree",
            "registry install path (kept for the next run), registry tree "
            "(64-bit view)",
            "");
  kinds.Add("product entry", "product entry unknown (64-bit view)", "");
  kinds.Add("LOG", "LOG", "LOG (3 at the next restart)");
  kinds.Add("DRINFO", "", "");
  kinds.Add("scratch files", "scratch files", "");
  kinds.Add("administration window", "administration window unknown", "");
  kinds.Add("outside uninstaller", "outside uninstaller still running", "");
  kinds.Add("programs running from the install directory",
            "programs running from the install directory", "");
  kinds.Add("service Other Name", "service", "");
  kinds.Add("a part (new) to come", "a part to come", "");
  EXPECT_EQ(kinds.remains,
            (Kinds{"install-path-kept", "registry-tree", "log", "scratch-files",
                   "outside-uninstaller", "programs", "service",
                   "a-part-new-to-come"}));
  EXPECT_EQ(kinds.unknown, (Kinds{"product-entry", "admin-window"}));
  EXPECT_EQ(kinds.atRestart, (Kinds{"service", "log"}));
}

// The worst case: every kind in every list and a report path of 32,767
// characters, none of them ASCII: the line stays within its bound, ends
// with the path's end, and still splits into its keys.
TEST(RunSummary, TheLineStaysWithinItsBound) {
  app::RunSummary summary{Outcome::kNothingInstalled, 1603, {}, {}};
  const std::vector<const char*> labels = {
      "service",
      "registry tree",
      "product entry",
      "LOG",
      "DRINFO",
      "scratch files",
      "administration window",
      "outside uninstaller",
      "programs running from the install directory"};
  for (const char* label : labels) {
    summary.kinds.Add(label, "x", "y");
    summary.kinds.Add(label, "x unknown", "");
  }
  summary.report = u"C:\\" + std::u16string(32767 - 12, u'\u65E5') + u"\\z.log";
  const std::string line = app::SummaryLine(summary);
  EXPECT_LE(line.size(), product::kSummaryLineBytes);
  EXPECT_GT(line.size(), product::kSummaryLineBytes - 4);
  // Within the bound with the longest time a line can start with.
  EXPECT_LT(line.size() + std::string("+4294967.295 ").size(), 2048u);
  EXPECT_EQ(line.substr(line.size() - 7), "\\z.log\"");
  EXPECT_NE(line.find(" report=\"..."), std::string::npos);
  // Cut where a character starts: the line is valid UTF-8 as it is.
  EXPECT_EQ(report::VisibleLine(line), line);
  EXPECT_NE(line.find(" remains=service,registry-tree,product-entry,log,"
                      "drinfo,scratch-files,admin-window,outside-uninstaller,"
                      "programs unknown=service,"),
            std::string::npos)
      << line.substr(0, 400);
  // A short path is whole, and its double quote (no Windows name holds
  // one) cannot end the value.
  summary.report = u"C:\\a b\\\"x\".log";
  const std::string shortLine = app::SummaryLine(summary);
  EXPECT_EQ(shortLine.substr(shortLine.find(" report=")),
            " report=\"C:\\a b\\\xEF\xBF\xBDx\xEF\xBF\xBD.log\"");
}

TEST(RunSummary, JsonStringsAreAsciiAndEscaped) {
  struct Case {
    std::u16string text;
    std::string json;
  };
  const Case cases[] = {
      {u"C:\\Windows\\Temp\\u.log", R"("C:\\Windows\\Temp\\u.log")"},
      {u"say \"hi\"", R"("say \"hi\"")"},
      {u"\u0410\u0433\u0435\u043D\u0442",
       R"("\u0410\u0433\u0435\u043d\u0442")"},
      {u"tab\tnew\nline\x7F", R"("tab\u0009new\u000aline\u007f")"},
      {u"\U0001F600", R"("\ud83d\ude00")"},
      {u"", R"("")"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(report::JsonString(c.text), c.json) << c.json;
  }
}

TEST(RunSummary, TheFileIsNamedAfterTheReport) {
  EXPECT_EQ(report::SummaryFilePath(u"C:\\logs\\u.log"), u"C:\\logs\\u.json");
  EXPECT_EQ(report::SummaryFilePath(u"C:\\logs\\u.LOG"), u"C:\\logs\\u.json");
  EXPECT_EQ(report::SummaryFilePath(u"C:\\logs\\u.txt"),
            u"C:\\logs\\u.txt.json");
  EXPECT_EQ(report::SummaryFilePath(u"C:\\logs\\u.json"),
            u"C:\\logs\\u.json.json");
  EXPECT_EQ(report::SummaryFilePath(u"C:\\logs\\log"), u"C:\\logs\\log.json");
}

// A name already taken beside the report, a file or a link whether or not
// it leads anywhere, is left as it was: no summary file, and the report
// says why; the rest of the run is as always.
TEST(RunSummary, ATakenNameIsNeverOpened) {
  const std::string json =
      std::string(test::kTemp) + "\\UninstallAgent-20240517-140309-4242.json";
  struct Case {
    const char* what;
    void (*arrange)(fake::Machine&, const std::string&);
  };
  const Case cases[] = {
      {"a file",
       [](fake::Machine& m, const std::string& path) {
         m.files().addFile(path);
         m.newFiles().setContent(fake::widen(path), "kept");
       }},
      {"a link that leads nowhere",
       [](fake::Machine& m, const std::string& path) {
         m.files().addDirectoryLink(path, "C:\\Missing");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto machine = test::AgentMachine();
    c.arrange(*machine, json);
    EXPECT_EQ(test::RunProgram(*machine), 1);
    const std::vector<std::string> lines = test::ReportLines(*machine);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.end()[-3], "Summary file: not written: " + json +
                                   " (error 80: The file exists.)")
        << test::Joined(lines);
    EXPECT_EQ(lines.end()[-2].rfind("Summary: outcome=complete status=1 ", 0),
              0u);
    EXPECT_FALSE(machine->files().exists("C:\\Missing"));
    if (std::string(c.what) == "a file") {
      EXPECT_EQ(machine->newFiles().content(fake::widen(json)), "kept");
    }
    EXPECT_EQ(machine->openHandleCount(), 0u);
  }
}

}  // namespace
