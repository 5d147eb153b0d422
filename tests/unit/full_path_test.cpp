// The one rule for a path the program is given, the install path and the
// report's /LOG path alike: a drive's or a share's full path in either
// slash, never a device path nor a relative form.
#include "paths/full_path.h"

#include <gtest/gtest.h>

#include <string>

#include "report/report_text.h"

namespace {

TEST(GivenPath, OneRuleForEveryFormInEitherSlash) {
  struct Case {
    const char16_t* path;
    bool full;
  };
  const Case cases[] = {
      // A drive's full path.
      {u"C:\\x", true},
      {u"C:/x", true},
      {u"z:\\", true},
      // A share's, both slash forms and mixed.
      {u"\\\\server\\share\\x", true},
      {u"//server/share/x", true},
      {u"\\/server/share\\x", true},
      // Device paths, both slash forms.
      {u"\\\\.\\x", false},
      {u"\\\\?\\x", false},
      {u"//./x", false},
      {u"//?/x", false},
      {u"\\\\?\\C:\\x", false},
      // Relative forms.
      {u"x", false},
      {u"\\x", false},
      {u"/x", false},
      {u"C:x", false},
      {u"C:", false},
      {u"..\\x", false},
      {u"\\\\\\x", false},
      {u"", false},
      {u"1:\\x", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(report::Utf8(c.path));
    EXPECT_EQ(paths::IsGivenFullPath(c.path), c.full);
  }
}

}  // namespace
