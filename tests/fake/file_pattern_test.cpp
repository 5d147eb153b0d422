/*
 * Runs shortName and findPatternMatches over tables of names, each row holding the input and the
 * expected result. EXPECT_EQ lets the loop go on after a mismatch, and the narrowed names in the
 * message tell which row failed.
 */
#include "fake/file_pattern.h"

#include <gtest/gtest.h>

#include "fake/wide_text.h"

namespace fake {
namespace {

struct ShortNameCase {
  const char16_t* longName;
  const char16_t* expected;
};

TEST(ShortName, GeneratedOnlyForNamesThatAreNotValid83Names) {
  // An empty expected text means the name needs no alias. "abcdefgh.ijk" fills the 8.3 limits
  // exactly, while "abcdefghi" is one character too long and is cut to six before "~1".
  const ShortNameCase cases[] = {
      {u"agent.tmpl", u"AGENT~1.TMP"},
      {u"notes.logbook", u"NOTES~1.LOG"},
      {u"long name.tmpfile", u"LONGNA~1.TMP"},
      {u"a.b.tmp.x", u"ABTMP~1.X"},
      {u"config+old.ini", u"CONFIG~1.INI"},
      {u"a+b.txt", u"A_B~1.TXT"},
      {u"readme", u""},
      {u"agent.tmp", u""},
      {u"AGENT.TMP", u""},
      {u"abcdefgh.ijk", u""},
      {u"abcdefghi", u"ABCDEF~1"},
      {u"..", u""},
  };
  for (const ShortNameCase& c : cases) {
    EXPECT_EQ(shortName(c.longName), c.expected) << narrow(c.longName);
  }
}

struct MatchCase {
  const char16_t* pattern;
  const char16_t* name;
  bool matches;
};

TEST(FindPattern, MatchesLongOrShortNameWithoutRegardToCase) {
  // "catalog" ends in "log" but has no dot, and as a valid 8.3 name it has no alias to match
  // either. "x.tmpл" matches because its extension is cleaned to "TMP_" and then cut to "TMP".
  const MatchCase cases[] = {
      {u"*.tmp", u"agent.tmp", true},
      {u"*.tmp", u"AGENT.TMP", true},
      {u"*.tmp", u"agent.tmpl", true},  // through AGENT~1.TMP
      {u"*.log", u"notes.logbook", true},
      {u"*.tmp", u"agent.tm", false},
      {u"*.tmp", u"tmp", false},
      {u"*.tmp", u"agent.log", false},
      {u"*.log", u"catalog", false},
      {u"?.tmp", u"a.tmp", true},
      {u"?.tmp", u"ab.tmp", false},
      {u"a*b", u"aXXb", true},
      {u"a*b", u"aXXbc", false},
      {u"*", u".", true},
      {u"*", u"..", true},
      {u"*.*", u"noextension", true},
      {u"*.*", u"..", true},
      {u"*.tmp", u".", false},
      {u"*.tmp", u"..", false},
      {u"exact.txt", u"EXACT.TXT", true},
      {u"*", u"noextension", true},
      {u"*.tmp", u"x.tmpл", true},  // through X~1.TMP
      {u"*.tmp", u"作業.tmp", true},
      {u"*.log", u"😀.log", true},
      {u"*.log", u"день.LOG", true},
      {u"*.tmp", u"день.tm", false},
      {u"день.log", u"ДЕНЬ.LOG", true},
  };
  for (const MatchCase& c : cases) {
    EXPECT_EQ(findPatternMatches(c.pattern, c.name), c.matches)
        << narrow(c.pattern) << " against " << narrow(c.name);
  }
}

}  // namespace
}  // namespace fake
