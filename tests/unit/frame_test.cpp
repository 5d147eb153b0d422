#include <gtest/gtest.h>

#include "frame/app.h"
#include "support.h"

namespace {

TEST(Frame, TitleIsTheExecutablesBaseName) {
  EXPECT_EQ(
      frame::TitleFromModulePath("C:\\Program Files\\X\\UninstallAgent.exe"),
      "UninstallAgent");
  EXPECT_EQ(frame::TitleFromModulePath("C:\\a.b\\Setup.v2.exe"), "Setup.v2");
  EXPECT_EQ(frame::TitleFromModulePath("Plain"), "Plain");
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

}  // namespace
