// What the program relies on of windows, dialogs, messages and strings:
// where a new dialog is placed, how a close request reaches a window that
// answers and one that does not, how a title is matched, the order in which
// messages arrive, what a dialog's destruction sends, a message box's owner
// while the box shows, and string resources.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "contract/contract_test.h"
#include "contract/desktop_resources.h"

namespace contract {
namespace {

using platform::WindowHandle;

constexpr platform::Error kErrorInvalidWindowHandle = 1400;
constexpr platform::Error kErrorResourceNameNotFound = 1814;
constexpr std::uint32_t kWmApp = 0x8000;

// Every message that reaches a dialog, in order.
class Recorder final : public platform::DialogProcedure {
 public:
  std::intptr_t onDialogMessage(WindowHandle /*dialog*/, std::uint32_t message,
                                std::uintptr_t wParam,
                                std::intptr_t /*lParam*/) override {
    received.emplace_back(message, wParam);
    return 0;
  }
  // The messages of the test's own range, as their offsets from WM_APP.
  std::vector<std::uint32_t> AppMessages() const {
    std::vector<std::uint32_t> offsets;
    for (const auto& [message, wParam] : received) {
      if (message >= kWmApp && message < kWmApp + 0x100) {
        offsets.push_back(message - kWmApp);
      }
    }
    return offsets;
  }
  std::vector<std::pair<std::uint32_t, std::uintptr_t>> received;
};

class DesktopContract : public ContractTest {
 protected:
  platform::Desktop& Desktop() { return world->desktop(); }

  WindowHandle CreateDialog(std::uint16_t templateId) {
    WindowHandle dialog;
    EXPECT_EQ(Desktop().createDialog(templateId, {}, recorder, dialog),
              platform::kErrorSuccess);
    dialogs_.push_back(dialog);
    return dialog;
  }

  void TearDown() override {
    for (const WindowHandle dialog : dialogs_) {
      Desktop().destroyWindow(dialog);  // fails for one already destroyed
    }
  }

  // The elapsed milliseconds of a close request sent with a timeout.
  std::uint32_t TimedCloseRequest(WindowHandle window, std::uint32_t timeoutMs,
                                  platform::Error& error) {
    const std::uint32_t start = world->clock().tickCount();
    error = Desktop().sendMessageTimeout(window, platform::kWmSysCommand,
                                         platform::kScClose, 0, timeoutMs);
    return world->clock().tickCount() - start;
  }

  Recorder recorder;  // outlives the dialogs, which end in TearDown

 private:
  std::vector<WindowHandle> dialogs_;
};

std::string WithCase(std::string text, int (*change)(int)) {
  for (char& c : text) {
    c = static_cast<char>(change(static_cast<unsigned char>(c)));
  }
  return text;
}

TEST_F(DesktopContract, TemplateHeaderIsReadAsTheTemplateStatesIt) {
  struct Case {
    std::uint16_t id;
    int x;
    int y;
    std::uint32_t style;
  };
  const std::vector<Case> cases = {
      {CONTRACT_DIALOG, CONTRACT_DIALOG_X, CONTRACT_DIALOG_Y,
       CONTRACT_DIALOG_STYLE},
      {CONTRACT_DIALOG_CENTRED, CONTRACT_DIALOG_X, CONTRACT_DIALOG_Y,
       CONTRACT_DIALOG_CENTRED_STYLE},
      {CONTRACT_DIALOG_PLAIN, CONTRACT_DIALOG_PLAIN_X, CONTRACT_DIALOG_PLAIN_Y,
       CONTRACT_DIALOG_PLAIN_STYLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    platform::DialogTemplateHeader header;
    ASSERT_EQ(Desktop().readDialogTemplate(c.id, header),
              platform::kErrorSuccess);
    EXPECT_EQ(header.x, c.x);
    EXPECT_EQ(header.y, c.y);
    EXPECT_EQ(header.style, c.style);
  }
  platform::DialogTemplateHeader header;
  EXPECT_EQ(Desktop().readDialogTemplate(CONTRACT_DIALOG_MISSING, header),
            kErrorResourceNameNotFound);
}

// A template at 0,0 arrives at the work area's corner, so its live position
// cannot tell that it asked to be centred; DS_CENTER centres it.
TEST_F(DesktopContract, NewDialogIsPushedInsideTheWorkArea) {
  const platform::Rect area = Desktop().getWorkArea();
  ASSERT_GT(area.left, 0) << "the world must dock a panel at the left";
  ASSERT_GT(area.top, 0) << "the world must dock a panel at the top";

  const platform::Rect placed =
      Desktop().getWindowRect(CreateDialog(CONTRACT_DIALOG));
  EXPECT_EQ(placed.left, area.left);
  EXPECT_EQ(placed.top, area.top);
  EXPECT_GT(placed.width(), CONTRACT_DIALOG_WIDTH);
  EXPECT_GT(placed.height(), CONTRACT_DIALOG_HEIGHT);

  const platform::Rect centred =
      Desktop().getWindowRect(CreateDialog(CONTRACT_DIALOG_CENTRED));
  EXPECT_LE(std::abs(centred.left + centred.right - area.left - area.right), 1);
  EXPECT_LE(std::abs(centred.top + centred.bottom - area.top - area.bottom), 1);
}

TEST_F(DesktopContract, MissingTemplateMakesNoDialog) {
  WindowHandle dialog{0x1234};
  EXPECT_EQ(
      Desktop().createDialog(CONTRACT_DIALOG_MISSING, {}, recorder, dialog),
      kErrorResourceNameNotFound);
  EXPECT_EQ(dialog, WindowHandle{});
  EXPECT_TRUE(recorder.received.empty());
}

TEST_F(DesktopContract, DialogStartsWithInitAndHasItsControl) {
  const WindowHandle dialog = CreateDialog(CONTRACT_DIALOG);
  ASSERT_FALSE(recorder.received.empty());
  EXPECT_EQ(recorder.received.front().first, platform::kWmInitDialog);
  const WindowHandle label = Desktop().getDlgItem(dialog, CONTRACT_CONTROL);
  EXPECT_NE(label, WindowHandle{});
  EXPECT_EQ(Desktop().setWindowText(label, "Client Agent"),
            platform::kErrorSuccess);
  EXPECT_EQ(Desktop().getDlgItem(dialog, CONTRACT_CONTROL + 1), WindowHandle{});
}

// The title is matched whole, without regard to case; of two windows with
// one title one is found (the top of the z-order: which one that is depends
// on when each window's thread showed it, so either will do).
TEST_F(DesktopContract, FindWindowMatchesTheWholeTitleInAnyCase) {
  const std::string title = world->uniqueTitle("Contract Window");
  const WindowHandle window = world->createWindow(title, false);
  ASSERT_NE(window, WindowHandle{});
  const std::vector<std::pair<std::string, WindowHandle>> cases = {
      {title, window},
      {WithCase(title, std::toupper), window},
      {WithCase(title, std::tolower), window},
      {title.substr(0, title.size() - 1), {}},
      {title + "0", {}},
      {"Contract", {}},
  };
  for (const auto& [searched, found] : cases) {
    EXPECT_EQ(Desktop().findWindow(searched.c_str()), found) << searched;
  }
  const WindowHandle newer = world->createWindow(title, false);
  const WindowHandle found = Desktop().findWindow(title.c_str());
  EXPECT_TRUE(found == window || found == newer);
}

TEST_F(DesktopContract, CloseRequestIsHandledBeforeTheSendReturns) {
  const std::string title = world->uniqueTitle("Contract Closing");
  const WindowHandle window = world->createWindow(title, false);
  platform::Error error = 1;
  EXPECT_LT(TimedCloseRequest(window, 5000, error), 2500u);
  EXPECT_EQ(error, platform::kErrorSuccess);
  EXPECT_EQ(Desktop().findWindow(title.c_str()), WindowHandle{});
}

// A window that takes no messages costs the send its timeout, not more
// (the window's thread stays hung for 30 s).
TEST_F(DesktopContract, HungWindowTimesOutWithinTheTimeout) {
  const std::string title = world->uniqueTitle("Contract Hung");
  const WindowHandle window = world->createWindow(title, true);
  platform::Error error = 0;
  EXPECT_LT(TimedCloseRequest(window, 1000, error), 1000u + 1500u);
  EXPECT_EQ(error, platform::kErrorTimeout);
  EXPECT_EQ(Desktop().findWindow(title.c_str()), window);
}

// One that has taken none for more than 5 s counts as hung: the send gives
// up at once instead of waiting its whole timeout.
TEST_F(DesktopContract, WindowHungForLongerThanFiveSecondsIsGivenUpAtOnce) {
  const WindowHandle window =
      world->createWindow(world->uniqueTitle("Contract Long Hung"), true);
  world->clock().sleep(6000);
  platform::Error error = 0;
  EXPECT_LT(TimedCloseRequest(window, 5000, error), 2500u);
  EXPECT_EQ(error, platform::kErrorTimeout);
}

// A message sent from the dialog's own thread is handled at once; posted
// ones come in the order posted, and the quit request only after all of
// them, however early it was made.
TEST_F(DesktopContract, SentMessagesComeAtOncePostedInOrderThenQuit) {
  const WindowHandle dialog = CreateDialog(CONTRACT_DIALOG);
  EXPECT_EQ(Desktop().postMessage(dialog, kWmApp + 1, 0, 0),
            platform::kErrorSuccess);
  EXPECT_EQ(Desktop().postMessage(dialog, kWmApp + 2, 0, 0),
            platform::kErrorSuccess);
  Desktop().sendMessage(dialog, kWmApp + 3, 0, 0);
  EXPECT_EQ(recorder.AppMessages(), (std::vector<std::uint32_t>{3}));
  Desktop().postQuitMessage(5);
  EXPECT_EQ(Desktop().postMessage(dialog, kWmApp + 4, 0, 0),
            platform::kErrorSuccess);

  platform::Message message;
  while (Desktop().getMessage(message)) {
    Desktop().dispatchDialogMessage(dialog, message);
  }
  EXPECT_EQ(recorder.AppMessages(), (std::vector<std::uint32_t>{3, 1, 2, 4}));
  EXPECT_EQ(message.message, platform::kWmQuit);
  EXPECT_EQ(message.wParam, 5u);
}

// WM_DESTROY, then WM_NCDESTROY as the last message, both before the call
// returns; the dialog and its controls are gone.
TEST_F(DesktopContract, DestroyingADialogSendsDestroyThenNcDestroyLast) {
  const WindowHandle dialog = CreateDialog(CONTRACT_DIALOG);
  const WindowHandle label = Desktop().getDlgItem(dialog, CONTRACT_CONTROL);
  const std::size_t before = recorder.received.size();
  ASSERT_EQ(Desktop().destroyWindow(dialog), platform::kErrorSuccess);

  std::vector<std::uint32_t> ends;
  for (std::size_t i = before; i < recorder.received.size(); ++i) {
    const std::uint32_t message = recorder.received[i].first;
    if (message == platform::kWmDestroy || message == platform::kWmNcDestroy) {
      ends.push_back(message);
    }
  }
  EXPECT_EQ(ends, (std::vector<std::uint32_t>{platform::kWmDestroy,
                                              platform::kWmNcDestroy}));
  EXPECT_EQ(recorder.received.back().first, platform::kWmNcDestroy);
  EXPECT_EQ(Desktop().postMessage(dialog, kWmApp, 0, 0),
            kErrorInvalidWindowHandle);
  EXPECT_EQ(Desktop().postMessage(label, kWmApp, 0, 0),
            kErrorInvalidWindowHandle);
}

TEST_F(DesktopContract, MessageBoxDisablesItsOwnerWhileShown) {
  const WindowHandle dialog = CreateDialog(CONTRACT_DIALOG);
  ASSERT_TRUE(world->isWindowEnabled(dialog));
  const std::string caption = world->uniqueTitle("Contract Box");
  world->answerMessageBox(caption);
  EXPECT_EQ(
      Desktop().messageBox(dialog, "Failed to delete service ", caption.c_str(),
                           platform::kMbOk | platform::kMbIconExclamation),
      platform::kIdOk);
  const MessageBoxSighting seen = world->messageBoxSighting();
  EXPECT_TRUE(seen.shown);
  EXPECT_EQ(seen.owner, dialog);
  EXPECT_FALSE(seen.ownerEnabled);
  EXPECT_TRUE(world->isWindowEnabled(dialog));
}

TEST_F(DesktopContract, StringsComeWholeAndAMissingOneIsEmpty) {
  EXPECT_EQ(Desktop().loadString(CONTRACT_STRING), CONTRACT_STRING_TEXT);
  EXPECT_EQ(Desktop().loadString(CONTRACT_LONG_STRING),
            CONTRACT_LONG_STRING_TEXT);
  EXPECT_EQ(Desktop().loadString(CONTRACT_STRING_MISSING), "");
}

}  // namespace
}  // namespace contract
