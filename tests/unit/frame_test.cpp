#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake/wide_text.h"
#include "frame/app.h"
#include "frame/dialog.h"
#include "support.h"

namespace {

TEST(Frame, TitleIsTheExecutablesBaseName) {
  EXPECT_EQ(
      frame::TitleFromModulePath(u"C:\\Program Files\\X\\UninstallAgent.exe"),
      u"UninstallAgent");
  EXPECT_EQ(frame::TitleFromModulePath(u"C:\\a.b\\Setup.v2.exe"), u"Setup.v2");
  EXPECT_EQ(frame::TitleFromModulePath(u"Plain"), u"Plain");
  // U+FF3C, the full-width backslash, whose ANSI form in a double-byte code
  // page ends in the byte of '\\', is part of a name.
  EXPECT_EQ(frame::TitleFromModulePath(u"C:\\Ag\uFF3Cent.exe"), u"Ag\uFF3Cent");
}

// The title is read from the executable's wide path and given in the ANSI
// code page; a path that cannot be read leaves it empty.
TEST(Frame, TitleComesFromTheModulePathInTheAnsiCodePage) {
  struct Case {
    std::u16string path;
    platform::Error fault;
    std::string title;
  };
  const Case cases[] = {
      {u"C:\\Deploy\\UninstallAgent.exe", 0, "UninstallAgent"},
      {u"C:\\D\u00E9ploiement\\D\u00E9sinstaller.exe", 0, "D\xE9sinstaller"},
      {u"C:\\" + std::u16string(300, u'x') + u"\\Long.exe", 0, "Long"},
      {u"C:\\Deploy\\UninstallAgent.exe", platform::kErrorAccessDenied, ""},
  };
  for (const Case& c : cases) {
    fake::Machine machine;
    machine.systemInfo().setModuleFileName(c.path);
    if (c.fault != 0) {
      machine.faults().fail("GetModuleFileNameW", c.fault);
    }
    struct Quiet : frame::CWinApp {
      bool InitInstance() override { return false; }
    } app;
    platform::Platform platform = machine.platform();
    frame::Run(app, platform);
    EXPECT_EQ(app.GetTitle(), c.title) << fake::narrow(c.path);
    EXPECT_EQ(machine.log().count("WideCharToMultiByte"),
              c.fault != 0 ? 0u : 1u);
  }
}

struct Quiet : frame::CWinApp {
  bool InitInstance() override { return false; }
};

// Without a modal loop the exit status is the frame's own: 0.
TEST(Frame, NoMessageLoopRunsWhenInitInstanceReturnsFalse) {
  fake::Machine machine;
  Quiet app;
  platform::Platform platform = machine.platform();
  EXPECT_EQ(frame::Run(app, platform), 0);
  EXPECT_EQ(machine.log().count("GetMessageA"), 0u);
  EXPECT_EQ(app.GetTitle(), "UninstallAgent");
}

// The exit status is what the application sets, not what a message loop
// happened to handle last.
TEST(Frame, TheExitStatusIsTheApplicationsOwn) {
  struct Decides : frame::CWinApp {
    bool InitInstance() override {
      m_nExitStatus = 7;
      return false;
    }
  } app;
  fake::Machine machine;
  platform::Platform platform = machine.platform();
  EXPECT_EQ(frame::Run(app, platform), 7);
}

// A dialog that ends itself at once, noting where it was while shown.
struct PlacedDialog : frame::CDialog {
  static constexpr std::uint16_t kTemplate = 500;
  explicit PlacedDialog(frame::CWinApp& app) : CDialog(app, kTemplate) {}
  bool OnInitDialog() override {
    Desktop().postMessage(m_hWnd, platform::kWmCommand, platform::kIdOk, 0);
    return true;
  }
  void OnOK() override {
    shownAt = Desktop().getWindowRect(m_hWnd);
    CDialog::OnOK();
  }
  platform::Rect shownAt;
};

struct ShowsOneDialog : frame::CWinApp {
  platform::Rect shownAt;
  bool InitInstance() override {
    PlacedDialog dialog(*this);
    dialog.DoModal();
    shownAt = dialog.shownAt;
    return false;
  }
};

struct Placement {
  const char* name;
  fake::DialogTemplate dialogTemplate;
  platform::Rect workArea;
  int left;  // where the dialog shows, 278 x 80 pixels
  int top;
  bool movedByTheFrame;
};

constexpr std::uint32_t kPopup = 0x900000C0u;  // as the progress dialog's

// A template at 0,0 without a placing style is centred by the frame, inside
// the work area wherever that starts; any other template is left where the
// dialog manager put it.
TEST(Frame, DialogPlacementFollowsTheTemplate) {
  const std::vector<Placement> cases = {
      {"panel at the top",
       {0, 0, 185, 49, kPopup, {}},
       {0, 40, 1024, 768},
       373,
       364,
       true},
      {"panel at the left",
       {0, 0, 185, 49, kPopup, {}},
       {100, 0, 1024, 768},
       423,
       344,
       true},
      {"panels at the top and left",
       {0, 0, 185, 49, kPopup, {}},
       {100, 60, 1024, 768},
       423,
       374,
       true},
      {"larger than the work area",
       {0, 0, 185, 49, kPopup, {}},
       {100, 60, 300, 100},
       100,
       60,
       true},
      {"centred by the dialog manager",
       {0, 0, 185, 49, kPopup | platform::kDsCenter, {}},
       {100, 60, 1024, 768},
       423,
       374,
       false},
      {"absolute position at 0,0",
       {0, 0, 185, 49, kPopup | platform::kDsAbsAlign, {}},
       {100, 60, 1024, 768},
       100,
       60,
       false},
      {"placed near 0,0, pushed inside",
       {10, 8, 185, 49, kPopup, {}},
       {100, 60, 1024, 768},
       100,
       60,
       false},
      {"placed inside",
       {200, 100, 185, 49, kPopup, {}},
       {0, 0, 1024, 738},
       300,
       163,
       false},
  };
  for (const Placement& placement : cases) {
    SCOPED_TRACE(placement.name);
    fake::Machine machine;
    machine.desktop().setWorkArea(placement.workArea);
    machine.desktop().setDialogTemplate(PlacedDialog::kTemplate,
                                        placement.dialogTemplate);
    ShowsOneDialog app;
    platform::Platform platform = machine.platform();
    frame::Run(app, platform);
    EXPECT_EQ(app.shownAt,
              (platform::Rect{placement.left, placement.top,
                              placement.left + 278, placement.top + 80}));
    EXPECT_EQ(test::WindowMoves(machine.log()).size(),
              placement.movedByTheFrame ? 1u : 0u);
  }
}

// Without its template the dialog is not created, and nothing is placed.
TEST(Frame, NoTemplateNoDialog) {
  fake::Machine machine;
  struct Missing : frame::CWinApp {
    std::intptr_t result = 0;
    bool InitInstance() override {
      PlacedDialog dialog(*this);
      result = dialog.DoModal();
      return false;
    }
  } app;
  platform::Platform platform = machine.platform();
  frame::Run(app, platform);
  EXPECT_EQ(app.result, -1);
  EXPECT_EQ(machine.log().count("SetWindowPos"), 0u);  // nor hidden
}

}  // namespace
