// The fake's descriptors: who an entry list admits, in order, with generic
// rights mapped as for a mutex, and malformed text refused.
#include "fake/security_descriptor.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fake/wide_text.h"

namespace {

constexpr std::uint32_t kWaitAndRelease = 0x00100001;
const std::vector<std::string> kSystem = {"SY", "BA", "WD", "AU"};
const std::vector<std::string> kUser = {"S-1-5-21-7-7-7-1001", "BU", "WD",
                                        "AU"};

TEST(SecurityDescriptor, AdmitsAsItsEntriesSay) {
  struct Case {
    const char16_t* sddl;
    bool system;
    bool user;
  };
  const Case cases[] = {
      {u"D:P(A;;GA;;;SY)(A;;GA;;;BA)", true, false},
      {u"O:BAG:SYD:P(A;;GA;;;SY)(A;;GA;;;BA)", true, false},
      {u"D:(A;;GA;;;WD)", true, true},
      {u"D:(A;;GA;;;S-1-5-21-7-7-7-1001)", false, true},
      {u"D:P", false, false},             // an empty list admits no one
      {u"", true, true},                  // no list admits everyone
      {u"D:(A;;GR;;;WD)", false, false},  // no SYNCHRONIZE
      {u"D:(A;;GRGX;;;WD)", true, true},
      {u"D:(A;;0x100001;;;BU)", false, true},
      // A denial before an allowance wins; after it, it comes too late.
      {u"D:(D;;GA;;;BA)(A;;GA;;;WD)", false, true},
      {u"D:(A;;GA;;;WD)(D;;GA;;;BA)", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fake::narrow(c.sddl));
    const std::optional<fake::SecurityDescriptor> descriptor =
        fake::ParseSddl(c.sddl);
    ASSERT_TRUE(descriptor.has_value());
    EXPECT_EQ(fake::Admits(*descriptor, kSystem, kWaitAndRelease), c.system);
    EXPECT_EQ(fake::Admits(*descriptor, kUser, kWaitAndRelease), c.user);
  }
}

TEST(SecurityDescriptor, MalformedTextIsRefused) {
  for (const char16_t* sddl :
       {u"D:P(A;;GA;;;SY", u"D:(X;;GA;;;SY)", u"D:(A;;ZZ;;;SY)",
        u"D:(A;;GA;;SY)", u"garbage", u"D:(A;;GA;;;)"}) {
    EXPECT_FALSE(fake::ParseSddl(sddl).has_value()) << fake::narrow(sddl);
  }
}

}  // namespace
