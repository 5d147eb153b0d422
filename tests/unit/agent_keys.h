// The agent's registry keys as the tests lay them out and check them,
// written once for every native test. Spelt out here rather than taken from
// the program's constants, so a wrong constant in the program fails a test.
#pragma once

namespace test {

inline constexpr const char* kMakerKey = "SOFTWARE\\kelvarn";
inline constexpr const char* kAgentKey = "SOFTWARE\\kelvarn\\brimvaleagent";
inline constexpr const char* kCurrentVersionKey =
    "SOFTWARE\\kelvarn\\brimvaleagent\\currentversion";
inline constexpr const char* kCommonKey =
    "SOFTWARE\\kelvarn\\brimvaleagent\\currentversion\\common";
inline constexpr const char* kProductsKey = "SOFTWARE\\Kelvarn\\Products";
inline constexpr const char* kProductEntry = "RaviraZizavUV";

}  // namespace test
