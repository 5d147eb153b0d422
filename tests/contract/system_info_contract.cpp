// What the program relies on of the system facts and the text conversions:
// each fact comes whole, however long (the report's header shows it), an
// error number has the system's text (the report's error lines), and text
// goes between the ANSI code page and UTF-16 (the report's lines, the
// install directory's path, the message box's caption).
#include <cctype>
#include <string>

#include "contract/contract_test.h"
#include "fake/wide_text.h"

namespace contract {
namespace {

using fake::narrow;

bool HasNoNul(std::u16string_view text) {
  return text.find(u'\0') == std::u16string_view::npos;
}

class SystemInfoContract : public ContractTest {
 protected:
  platform::SystemInfo& System() { return world->systemInfo(); }
  // MultiByteToWideChar, the output first filled with stale text.
  platform::Error ToWide(std::uint32_t codePage, std::uint32_t flags,
                         std::string_view text, std::u16string& wide) {
    wide = u"stale";
    return System().multiByteToWideChar(codePage, flags, text, wide);
  }
  bool CodePage1252() { return world->ansiCodePage() == 1252; }
};

TEST_F(SystemInfoContract, ComputerNameComesWhole) {
  std::u16string name = u"stale";
  ASSERT_EQ(System().getComputerName(name), platform::kErrorSuccess);
  EXPECT_FALSE(name.empty());
  EXPECT_TRUE(HasNoNul(name)) << narrow(name);
  EXPECT_EQ(narrow(name), narrow(world->computerName()));
}

TEST_F(SystemInfoContract, UserNameComesWholeWithoutItsTerminator) {
  std::u16string name = u"stale";
  ASSERT_EQ(System().getUserName(name), platform::kErrorSuccess);
  EXPECT_FALSE(name.empty());
  EXPECT_TRUE(HasNoNul(name)) << narrow(name);
  EXPECT_EQ(narrow(name), narrow(world->userName()));
}

TEST_F(SystemInfoContract, ModuleFileNameIsTheWholePathOfTheExecutable) {
  std::u16string path = u"stale";
  ASSERT_EQ(System().getModuleFileName(path), platform::kErrorSuccess);
  ASSERT_GT(path.size(), 4u);
  EXPECT_TRUE(HasNoNul(path)) << narrow(path);
  EXPECT_EQ(path[1], u':');
  std::string tail = narrow(path.substr(path.size() - 4));
  for (char& c : tail) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  EXPECT_EQ(tail, ".exe");
  EXPECT_EQ(narrow(path), narrow(world->modulePath()));
}

TEST_F(SystemInfoContract, ErrorNumbersHaveSystemTextsEndingInALineBreak) {
  for (const platform::Error error : {2u, 3u, 5u, 32u, 80u, 112u}) {
    std::u16string text = u"stale";
    ASSERT_EQ(System().formatMessage(platform::kFormatMessageFromSystem |
                                         platform::kFormatMessageIgnoreInserts,
                                     error, text),
              platform::kErrorSuccess)
        << error;
    ASSERT_GT(text.size(), 2u) << error;
    EXPECT_TRUE(HasNoNul(text)) << error;
    EXPECT_EQ(text.substr(text.size() - 2), u"\r\n") << error;
  }
}

TEST_F(SystemInfoContract, AnErrorNumberWithoutTextGivesNothing) {
  std::u16string text = u"stale";
  const platform::Error unknown = 0x2000DEADu;  // a customer code
  EXPECT_EQ(System().formatMessage(platform::kFormatMessageFromSystem |
                                       platform::kFormatMessageIgnoreInserts,
                                   unknown, text),
            platform::kErrorMrMidNotFound);
  EXPECT_TRUE(text.empty());
}

TEST_F(SystemInfoContract, LocalTimeIsADate) {
  const platform::LocalTime time = System().getLocalTime();
  EXPECT_GE(time.year, 2000);
  EXPECT_GE(time.month, 1);
  EXPECT_LE(time.month, 12);
  EXPECT_GE(time.day, 1);
  EXPECT_LE(time.day, 31);
  EXPECT_LE(time.dayOfWeek, 6);
  EXPECT_LE(time.hour, 23);
  EXPECT_LE(time.minute, 59);
  EXPECT_LE(time.second, 59);
  EXPECT_LE(time.milliseconds, 999);
}

// Text of the ANSI code page is converted to UTF-16 with or without
// refusing undefined bytes (the install directory's path refuses them, the
// report does not); the test machines' code page is Windows-1252, as on a
// Western machine, where every byte is defined.
TEST_F(SystemInfoContract, AnsiTextIsConvertedFromTheCodePage) {
  for (const std::uint32_t flags : {0u, platform::kMbErrInvalidChars}) {
    SCOPED_TRACE(flags);
    std::u16string wide;
    EXPECT_EQ(ToWide(platform::kCpAcp, flags, "", wide), 0u);
    EXPECT_TRUE(wide.empty());
    EXPECT_EQ(ToWide(platform::kCpAcp, flags, "C:\\Agent Files", wide), 0u);
    EXPECT_EQ(wide, u"C:\\Agent Files");
    // Longer than any buffer a caller could fix.
    const std::string longText(100000, 'x');
    EXPECT_EQ(ToWide(platform::kCpAcp, flags, longText, wide), 0u);
    EXPECT_EQ(wide, std::u16string(100000, u'x'));
    if (!CodePage1252()) {
      continue;
    }
    EXPECT_EQ(ToWide(platform::kCpAcp, flags, "C:\\Caf\xE9 \x80", wide), 0u);
    EXPECT_EQ(narrow(wide), "C:\\Café €");
    EXPECT_EQ(ToWide(platform::kCpAcp, flags, "Agent \xE9t\xE9", wide), 0u);
    EXPECT_EQ(wide, u"Agent \u00E9t\u00E9");
    EXPECT_EQ(ToWide(platform::kCpAcp, flags, "\x81\x8D\x8F\x90\x9D", wide),
              0u);
    EXPECT_EQ(wide, u"\u0081\u008D\u008F\u0090\u009D");
  }
}

// Where a code page leaves a byte sequence undefined (UTF-8 does, in every
// world), refusing undefined bytes fails the whole conversion with 1113;
// otherwise the sequence becomes a stand-in character.
TEST_F(SystemInfoContract, AnUndefinedByteFailsOnlyWhenRefused) {
  std::u16string wide;
  EXPECT_EQ(ToWide(platform::kCpUtf8, platform::kMbErrInvalidChars,
                   "Agent \xFF", wide),
            platform::kErrorNoUnicodeTranslation);
  EXPECT_TRUE(wide.empty());
  EXPECT_EQ(ToWide(platform::kCpUtf8, 0, "Agent \xFF", wide), 0u);
  EXPECT_EQ(wide, u"Agent \uFFFD");
  EXPECT_EQ(ToWide(platform::kCpUtf8, platform::kMbErrInvalidChars,
                   "Agent \xC3\xA9", wide),
            0u);
  EXPECT_EQ(wide, u"Agent \u00E9");
}

// The message box's caption is the executable's base name in the ANSI
// code page; what the code page cannot hold becomes its default character.
TEST_F(SystemInfoContract, WideTextIsConvertedToTheCodePage) {
  std::string ansi = "stale";
  EXPECT_EQ(System().wideCharToMultiByte(platform::kCpAcp, u"", ansi), 0u);
  EXPECT_TRUE(ansi.empty());
  EXPECT_EQ(
      System().wideCharToMultiByte(platform::kCpAcp, u"UninstallAgent", ansi),
      0u);
  EXPECT_EQ(ansi, "UninstallAgent");
  if (!CodePage1252()) {
    GTEST_SKIP() << "ANSI code page " << world->ansiCodePage();
  }
  EXPECT_EQ(System().wideCharToMultiByte(platform::kCpAcp,
                                         u"Caf\u00E9 \u20AC \u042F", ansi),
            0u);
  EXPECT_EQ(ansi, "Caf\xE9 \x80 ?");
}

// The process's own environment, as set while it runs: a variable it has
// is replaced, any other "%NAME%" stays as it is.
TEST_F(SystemInfoContract, EnvironmentStringsExpandInTheProcesssEnvironment) {
  world->setEnvironmentVariable(u"ContractAgentDir", u"C:\\Agent Files");
  struct Case {
    std::u16string source;
    std::u16string expanded;
  };
  const Case cases[] = {
      {u"%ContractAgentDir%\\LOG", u"C:\\Agent Files\\LOG"},
      {u"%contractagentdir%", u"C:\\Agent Files"},
      {u"C:\\%ContractNoSuchVariable%\\x", u"C:\\%ContractNoSuchVariable%\\x"},
      {u"C:\\Agent", u"C:\\Agent"},
  };
  for (const Case& c : cases) {
    std::u16string expanded;
    ASSERT_EQ(System().expandEnvironmentStrings(c.source, expanded),
              platform::kErrorSuccess);
    EXPECT_EQ(narrow(expanded), narrow(c.expanded));
  }
}

// Paths compare code unit by code unit, case ignored through the system's
// own table (Cyrillic too), with no expansion ("ß" is not "SS") and no
// normalisation; 1, 2 and 3 for less, equal and greater.
TEST_F(SystemInfoContract, OrdinalComparisonIgnoresCaseAsFileNamesDo) {
  struct Case {
    const char* first;
    const char* second;
    bool ignoreCase;
    int order;
  };
  const Case cases[] = {
      {"C:\\Agent", "c:\\AGENT", true, 2},
      {"C:\\Agent", "c:\\AGENT", false, 1},
      {"C:\\\xD0\x90\xD0\xB3\xD0\xB5\xD0\xBD\xD1\x82",            // Агент
       "C:\\\xD0\xB0\xD0\x93\xD0\x95\xD0\x9D\xD0\xA2", true, 2},  // аГЕНТ
      {"C:\\Agent", "C:\\Agent2", true, 1},
      {"C:\\Agent2", "C:\\Agent", true, 3},
      {"stra\xC3\x9F"
       "e",
       "STRASSE", true, 3},
      {"", "", true, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(world->systemInfo().compareStringOrdinal(
                  fake::widen(c.first), fake::widen(c.second), c.ignoreCase),
              c.order)
        << c.first << " " << c.second;
  }
}

}  // namespace
}  // namespace contract
