#include "fake/file_pattern.h"

#include <gtest/gtest.h>

namespace fake {
namespace {

struct ShortNameCase {
  const char* longName;
  const char* expected;
};

TEST(ShortName, GeneratedOnlyForNamesThatAreNotValid83Names) {
  const ShortNameCase cases[] = {
      {"agent.tmpl", "AGENT~1.TMP"},
      {"notes.logbook", "NOTES~1.LOG"},
      {"long name.tmpfile", "LONGNA~1.TMP"},
      {"a.b.tmp.x", "ABTMP~1.X"},
      {"config+old.ini", "CONFIG~1.INI"},
      {"a+b.txt", "A_B~1.TXT"},
      {"readme", ""},
      {"agent.tmp", ""},
      {"AGENT.TMP", ""},
      {"abcdefgh.ijk", ""},
      {"abcdefghi", "ABCDEF~1"},
      {"..", ""},
  };
  for (const ShortNameCase& c : cases) {
    EXPECT_EQ(shortName(c.longName), c.expected) << c.longName;
  }
}

struct MatchCase {
  const char* pattern;
  const char* name;
  bool matches;
};

TEST(FindPattern, MatchesLongOrShortNameWithoutRegardToCase) {
  const MatchCase cases[] = {
      {"*.tmp", "agent.tmp", true},
      {"*.tmp", "AGENT.TMP", true},
      {"*.tmp", "agent.tmpl", true},  // through AGENT~1.TMP
      {"*.log", "notes.logbook", true},
      {"*.tmp", "agent.tm", false},
      {"*.tmp", "tmp", false},
      {"*.tmp", "agent.log", false},
      {"*.log", "catalog", false},
      {"?.tmp", "a.tmp", true},
      {"?.tmp", "ab.tmp", false},
      {"a*b", "aXXb", true},
      {"a*b", "aXXbc", false},
      {"*", ".", true},
      {"*", "..", true},
      {"*.*", "noextension", true},
      {"*.*", "..", true},
      {"*.tmp", ".", false},
      {"*.tmp", "..", false},
      {"exact.txt", "EXACT.TXT", true},
  };
  for (const MatchCase& c : cases) {
    EXPECT_EQ(findPatternMatches(c.pattern, c.name), c.matches)
        << c.pattern << " against " << c.name;
  }
}

}  // namespace
}  // namespace fake
