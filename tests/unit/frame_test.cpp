#include <gtest/gtest.h>

#include "frame/app.h"
#include "product/resource_ids.h"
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

TEST(Frame, TheHelpCommandGoesToTheDefaultHandler) {
  struct Helped : frame::CWinApp {
    int helps = 0;
    void OnHelp() override { ++helps; }
  } app;
  EXPECT_TRUE(app.OnCmdMsg(ID_HELP));
  EXPECT_FALSE(app.OnCmdMsg(1234));
  EXPECT_EQ(app.helps, 1);
}

}  // namespace
