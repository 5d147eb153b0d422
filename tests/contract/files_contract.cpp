// What the program relies on of the path-based file operations: a path's
// own attributes, full paths as the system resolves them and the Windows
// directory, with the wide functions on paths in the long-path form
// ("\\?\") as the program calls them.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "contract/contract_test.h"
#include "fake/wide_text.h"
#include "platform/handles.h"

namespace contract {
namespace {

using fake::narrow;
using fake::widen;

// The long-path form of a full path given in UTF-8.
std::u16string Long(const std::string& path) { return widen("\\\\?\\" + path); }

class FilesContract : public ContractTest {
 protected:
  platform::Files& Files() { return world->files(); }
  std::string Scratch(const std::string& below) {
    return world->scratchRoot() + "\\" + below;
  }
};

// The long-path form is taken as given: "." and ".." parts and empty parts
// are invalid names (123), and a name with a trailing dot or space is
// reached as stored, which a normalized path cannot reach.
TEST_F(FilesContract, LongPathFormIsNotNormalized) {
  world->createFile(Scratch("d\\x.txt"));
  world->createFile("\\\\?\\" + Scratch("trail."));
  world->createFile("\\\\?\\" + Scratch("space "));
  const std::pair<std::u16string, platform::Error> cases[] = {
      {Long(Scratch("d\\x.txt")), 0},
      {Long(Scratch("d\\.\\x.txt")), 123},
      {Long(Scratch("d\\..\\d\\x.txt")), 123},
      {Long(Scratch("d\\\\x.txt")), 123},
      {Long(Scratch("trail.")), 0},
      {widen(Scratch("trail.")), 2},
      {Long(Scratch("space ")), 0},
      {widen(Scratch("space ")), 2},
  };
  for (const auto& [path, error] : cases) {
    std::uint32_t attributes = 0;
    EXPECT_EQ(Files().getFileAttributes(path, attributes), error)
        << narrow(path);
  }
}

// A path's own attributes: a link as the last part is reported as a link
// (directory and reparse-point bits), not followed; a link on the way is
// followed.
TEST_F(FilesContract, AttributesAreThoseOfThePathItself) {
  world->createFile(Scratch("dir\\file.txt"));
  world->createFile(Scratch("target\\keep.txt"));
  world->createDirectoryLink(Scratch("link"), Scratch("target"));
  constexpr std::uint32_t kKind =
      platform::kFileAttributeDirectory | platform::kFileAttributeReparsePoint;
  struct Case {
    std::string path;
    platform::Error error;
    std::uint32_t kind;  // the directory and reparse-point bits
  };
  const Case cases[] = {
      {Scratch("dir"), 0, platform::kFileAttributeDirectory},
      {Scratch("dir\\file.txt"), 0, 0},
      {Scratch("link"), 0, kKind},
      {Scratch("link\\keep.txt"), 0, 0},
      {Scratch("missing"), 2, kKind},
      {Scratch("missing\\file.txt"), 3, kKind},
  };
  for (const Case& c : cases) {
    for (const std::u16string& path : {Long(c.path), widen(c.path)}) {
      std::uint32_t attributes = 0;
      EXPECT_EQ(Files().getFileAttributes(path, attributes), c.error)
          << narrow(path);
      if (c.error == 0) {
        EXPECT_EQ(attributes & kKind, c.kind) << narrow(path);
      } else {
        EXPECT_EQ(attributes, platform::kInvalidFileAttributes) << narrow(path);
      }
    }
  }
}

// The full form of a path as the system resolves it.
TEST_F(FilesContract, FullPathNamesResolveRootsHoweverSpelled) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\.", "C:\\"},
      {"C:\\\\", "C:\\"},
      {"C:\\..", "C:\\"},
      {"C:\\Agent\\..\\..", "C:\\"},
      {"C:\\Agent\\.", "C:\\Agent"},
      {"C:/Agent//sub/..", "C:\\Agent"},
      {"C:\\Agent. ", "C:\\Agent"},
      {"C:\\Agent\\", "C:\\Agent\\"},
      {"\\\\server\\share", "\\\\server\\share"},
      {"\\\\server\\share\\..", "\\\\server\\share\\"},
      {"\\\\server\\share\\x\\..\\..", "\\\\server\\share\\"},
      {"\\\\server\\share\\Agent", "\\\\server\\share\\Agent"},
  };
  for (const auto& [path, full] : cases) {
    std::u16string result;
    EXPECT_EQ(Files().getFullPathName(widen(path), result), 0u) << path;
    EXPECT_EQ(narrow(result), full) << path;
  }
  // A relative path is resolved against the current directory.
  std::u16string result;
  EXPECT_EQ(Files().getFullPathName(u"Agent", result), 0u);
  EXPECT_GT(result.size(), 9u);
  EXPECT_EQ(result.substr(1, 2), u":\\");
  EXPECT_EQ(result.substr(result.size() - 6), u"\\Agent");
}

// Counted in UTF-16 units, the terminator included in the size needed.
TEST_F(FilesContract, WindowsDirectoryTellsSizeNeededWhenBufferTooSmall) {
  char16_t tiny[3] = {u'z', u'z', u'z'};
  const std::uint32_t needed = Files().getWindowsDirectory(tiny, 3);
  EXPECT_GT(needed, 3u);
  EXPECT_EQ(std::u16string(tiny, 3), u"zzz");
  std::vector<char16_t> buffer(needed, u'z');
  EXPECT_EQ(Files().getWindowsDirectory(buffer.data(), needed), needed - 1);
  EXPECT_EQ(std::u16string(buffer.data()).size(), needed - 1);
  EXPECT_EQ(std::u16string(buffer.data(), 2).substr(1), u":");
}

}  // namespace
}  // namespace contract
