#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fake/call_log.h"
#include "frame/app.h"
#include "services/remove_services_dlg.h"
#include "support.h"

namespace {

long At(fake::Machine& machine, const std::string& op,
        const std::string& arg = {}) {
  const long index = test::FirstCall(machine.log(), op, arg);
  EXPECT_NE(index, -1) << op << " " << arg << " never called\n"
                       << machine.log().text();
  return index;
}

// The phase asks the window to close, then the dialog starts the removal by
// itself, names the service before touching it, ends, and its destruction
// posts the quit request before the setup library is called.
TEST(RemovalPhase, RunsInItsOrderWithoutUserInput) {
  test::ProductMachine machine;
  const platform::WindowHandle admin =
      machine.desktop().addWindow(test::kAdminTitle);
  machine.services().add(test::kAgentService);
  const int status = test::RunProgram(machine);

  const long asked = At(machine, "SendMessageTimeoutA", fake::hex(0xF060));
  const long created = At(machine, "CreateDialogParamA", "102");
  const long posted = At(machine, "PostMessageA", fake::hex(0x111));
  const long label = At(machine, "SetWindowTextA", test::kAgentService);
  const long painted = At(machine, "RedrawWindow");
  const long manager = At(machine, "OpenSCManagerA");
  const long deleted = At(machine, "DeleteService");
  const long destroyed = At(machine, "DestroyWindow");
  const long quit = At(machine, "PostQuitMessage", "0");
  const long entry = At(machine, "SetupEntry101");
  EXPECT_LT(asked, created);
  EXPECT_LT(created, posted);
  EXPECT_LT(posted, label);
  EXPECT_LT(label, painted);
  EXPECT_LT(painted, manager);
  EXPECT_LT(manager, deleted);
  EXPECT_LT(deleted, destroyed);
  EXPECT_LT(destroyed, quit);
  EXPECT_LT(quit, entry);
  EXPECT_EQ(machine.log().count("SetWindowTextA"), 1u);
  // WM_SYSCOMMAND, SC_CLOSE, 0, bounded by 5000 ms.
  EXPECT_EQ(test::CallArgs(machine.log(), "SendMessageTimeoutA"),
            std::vector<std::string>{fake::hex(admin.value) +
                                     " 0x112 0xF060 0 5000"});
  EXPECT_FALSE(machine.desktop().blockedOnEmptyQueue());
  EXPECT_TRUE(machine.desktop().dialogs().empty());
  EXPECT_EQ(status, 1);  // the posted OK was the modal loop's last message
  EXPECT_EQ(machine.openHandleCount(), 0u);
}

TEST(RemovalPhase, TheWindowIsAskedToCloseEvenWithoutTheService) {
  test::ProductMachine machine;
  const platform::WindowHandle older =
      machine.desktop().addWindow(test::kAdminTitle);
  const platform::WindowHandle newer =
      machine.desktop().addWindow(test::kAdminTitle);
  test::RunProgram(machine);
  // Only the one found, the newer at the top of the z-order, is asked.
  EXPECT_FALSE(machine.desktop().windowExists(newer));
  EXPECT_TRUE(machine.desktop().windowExists(older));
  EXPECT_EQ(machine.log().count("SendMessageTimeoutA"), 1u);
}

TEST(RemovalPhase, AHungAdministrationWindowCannotHoldTheUninstall) {
  test::ProductMachine machine;
  machine.desktop().addWindow(test::kAdminTitle, /*answersClose=*/false);
  machine.services().add(test::kAgentService);
  EXPECT_EQ(test::RunProgram(machine), 1);
  EXPECT_FALSE(machine.services().exists(test::kAgentService));
  // The bounded wait, then the fixed pause before the launch.
  EXPECT_LE(machine.clock().now(), 5000u + 2000u);
}

// The template sits at 0,0, which asks for centring in the work area, also
// when a panel docked at the top or the left moves the work area's corner.
TEST(RemovalPhase, TheDialogIsCentredInTheWorkArea) {
  struct Case {
    platform::Rect workArea;
    const char* moved;  // to ((width - 278) / 2, (height - 80) / 2) inside
  };
  const std::vector<Case> cases = {
      {{0, 40, 1024, 768}, " 373 364"},
      {{100, 0, 1024, 768}, " 423 344"},
      {{100, 60, 1024, 768}, " 423 374"},
  };
  for (const Case& c : cases) {
    test::ProductMachine machine;
    machine.desktop().setWorkArea(c.workArea);
    test::RunProgram(machine);
    const std::vector<std::string> moves = test::WindowMoves(machine.log());
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].substr(moves[0].find(' ')), c.moved) << moves[0];
  }
}

TEST(RemovalPhase, TheDeletionMessageIsOwnedByTheDialog) {
  test::ProductMachine machine;
  fake::ServiceBehaviour behaviour;
  behaviour.deleteError = platform::kErrorAccessDenied;
  machine.services().add(test::kAgentService, behaviour);
  EXPECT_EQ(test::RunProgram(machine), 1);
  ASSERT_EQ(machine.desktop().messageBoxes().size(), 1u);
  const fake::MessageBoxRecord& box = machine.desktop().messageBoxes()[0];
  EXPECT_NE(box.owner, platform::WindowHandle{});
  EXPECT_LT(test::FirstCall(machine.log(), "MessageBoxA"),
            test::FirstCall(machine.log(), "DestroyWindow"));
}

// Drives the dialog's handlers directly on a created dialog.
void WithDialog(fake::Machine& machine,
                const std::function<void(platform::DialogProcedure&,
                                         platform::WindowHandle)>& check) {
  test::RunInFrame(machine, [&](frame::CWinApp& self) {
    report::Report noReport;
    CRemoveServicesDlg dialog(self, noReport);
    platform::WindowHandle window;
    ASSERT_EQ(machine.desktop().createDialog(102, {}, dialog, window), 0u);
    check(dialog, window);
    machine.desktop().destroyWindow(window);
  });
}

TEST(ProgressDialog, IconsPaintingAndDragIcon) {
  test::ProductMachine machine;
  const platform::IconHandle icon = machine.desktop().addIcon(128);
  WithDialog(machine, [&](platform::DialogProcedure& dialog,
                          platform::WindowHandle window) {
    EXPECT_EQ(machine.desktop().icon(window, platform::kIconBig),
              static_cast<std::intptr_t>(icon.value));
    EXPECT_EQ(machine.desktop().icon(window, platform::kIconSmall),
              static_cast<std::intptr_t>(icon.value));
    EXPECT_LT(test::FirstCall(machine.log(), "SendMessageA", fake::hex(1)),
              test::FirstCall(machine.log(), "SendMessageA", fake::hex(0)));

    // Not minimised: painting is left to the platform.
    EXPECT_EQ(dialog.onDialogMessage(window, platform::kWmPaint, 0, 0), 0);
    EXPECT_EQ(machine.log().count("DrawIcon"), 0u);

    machine.desktop().setIconic(window, true);
    EXPECT_NE(dialog.onDialogMessage(window, platform::kWmPaint, 0, 0), 0);
    // Client 278 x 80, icon 32 x 32: ((278 - 32 + 1) / 2, (80 - 32 + 1) / 2).
    const std::vector<std::string> draws =
        test::CallArgs(machine.log(), "DrawIcon");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_NE(draws[0].find(" 123 24 " + fake::hex(icon.value)),
              std::string::npos)
        << draws[0];
    EXPECT_LT(test::FirstCall(machine.log(), "SendMessageA", fake::hex(0x27)),
              test::FirstCall(machine.log(), "DrawIcon"));
    EXPECT_EQ(machine.log().count("EndPaint"), 1u);

    EXPECT_EQ(dialog.onDialogMessage(window, platform::kWmQueryDragIcon, 0, 0),
              static_cast<std::intptr_t>(icon.value));
  });
}

TEST(ProgressDialog, WorksWithoutAnIconResource) {
  test::ProductMachine machine;
  WithDialog(machine, [&](platform::DialogProcedure& dialog,
                          platform::WindowHandle window) {
    EXPECT_EQ(machine.desktop().icon(window, platform::kIconBig), 0);
    EXPECT_EQ(dialog.onDialogMessage(window, platform::kWmQueryDragIcon, 0, 0),
              0);
  });
}

}  // namespace

namespace {

// Without the title's string an empty title would match any untitled
// window; nothing is asked to close then.
TEST(RemovalPhase, NoWindowIsAskedToCloseWithoutTheTitle) {
  fake::Machine machine;  // no string table
  const platform::WindowHandle untitled = machine.desktop().addWindow("");
  test::RunProgram(machine);
  EXPECT_EQ(machine.log().count("SendMessageTimeoutA"), 0u);
  EXPECT_TRUE(machine.desktop().windowExists(untitled));
}

}  // namespace
