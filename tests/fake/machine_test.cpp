/*
 * Drives the fake machine through the same platform interfaces the program uses, then checks both
 * what each call returned and what the machine recorded of it: the call log, the handle counts,
 * the clock, the windows. Each test builds its own Machine, so counts and times start afresh and
 * the order of calls within one test is what its expected values rest on. Errors are compared as
 * plain Windows numbers, with 0 for success.
 */
#include "fake/machine.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "fake/wide_text.h"

namespace fake {
namespace {

using platform::KeyHandle;
using platform::kHkeyLocalMachine;
using platform::kKeyRead;

// Records every message in two parallel vectors, so the same index in both gives a message and the
// dialog it came for. It answers 1 to everything.
class RecordingProcedure : public platform::DialogProcedure {
 public:
  std::intptr_t onDialogMessage(platform::WindowHandle dialog,
                                std::uint32_t message, std::uintptr_t,
                                std::intptr_t) override {
    received.push_back(message);
    dialogs.push_back(dialog);
    return 1;
  }
  std::vector<std::uint32_t> received;
  std::vector<platform::WindowHandle> dialogs;
};

// Only the error matters to the caller, so a key that did open is closed at once; a failed open
// leaves no handle to close. This is what lets a test expect no open handles afterwards.
platform::Error openKey(Machine& machine, const char* path) {
  KeyHandle key;
  const platform::Error error =
      machine.registry().regOpenKeyEx(kHkeyLocalMachine, path, kKeyRead, key);
  if (error == 0) {
    machine.registry().regCloseKey(key);
  }
  return error;
}

TEST(SystemInfo, AnsiTextIsWindows1252BothWays) {
  Machine machine;
  platform::SystemInfo& system = machine.systemInfo();
  std::u16string wide;
  // The bytes 0x80 and 0x9F lie where Windows-1252 departs from Latin-1: they stand for U+20AC and
  // U+0178, so merely widening each byte would fail here.
  EXPECT_EQ(system.multiByteToWideChar(platform::kCpAcp, 0,
                                       "C:\\Caf\xE9 \x80\x9F", wide),
            0u);
  EXPECT_EQ(narrow(wide), "C:\\Café €Ÿ");
  // Every byte stands for a character, which goes back to the same byte.
  std::string bytes;
  for (int byte = 1; byte < 256; ++byte) {
    bytes += static_cast<char>(byte);
  }
  // With this flag a byte that has no character is an error, so success covers all 255 byte values
  // from 1 to 255.
  ASSERT_EQ(system.multiByteToWideChar(
                platform::kCpAcp, platform::kMbErrInvalidChars, bytes, wide),
            0u);
  ASSERT_EQ(wide.size(), bytes.size());
  std::string back;
  EXPECT_EQ(system.wideCharToMultiByte(platform::kCpAcp, wide, back), 0u);
  EXPECT_EQ(back, bytes);
  // Unmappable text is replaced per UTF-16 unit: U+0100 is one unit and U+1F600 a surrogate pair
  // of two, hence three question marks. U+0100 does not become a plain A.
  EXPECT_EQ(
      system.wideCharToMultiByte(platform::kCpAcp, u"\u0100\U0001F600", back),
      0u);
  EXPECT_EQ(back, "???");
}

TEST(Faults, RulesMatchByOperationArgumentAndOccurrence) {
  Machine machine;
  machine.registry().createKey("SOFTWARE\\A");
  machine.registry().createKey("SOFTWARE\\B");
  machine.faults().fail("RegOpenKeyExA", 5, "SOFTWARE\\B");
  // The last argument picks the occurrence: only the second open of A fails, and the first and
  // third succeed.
  machine.faults().fail("RegOpenKeyExA", 2, "SOFTWARE\\A", 2);

  // A braced list is evaluated left to right, so the three opens of A happen in the order the
  // occurrence rule counts them.
  const std::vector<platform::Error> results = {
      openKey(machine, "SOFTWARE\\A"), openKey(machine, "SOFTWARE\\A"),
      openKey(machine, "SOFTWARE\\A"), openKey(machine, "SOFTWARE\\B")};
  EXPECT_EQ(results, (std::vector<platform::Error>{0, 2, 0, 5}));
  EXPECT_EQ(machine.openHandleCount(), 0u);
  // Of four calls two were failed by a rule, and those opened no handle; the other two were opened
  // and closed again by openKey.
  EXPECT_EQ(machine.handles().opened(HandleKind::Key), 2u);
  const std::vector<Call> opens = machine.log().calls("RegOpenKeyExA");
  EXPECT_TRUE(opens[1].injected);
  EXPECT_EQ(render(opens[1]),
            "RegOpenKeyExA(HKLM\\SOFTWARE\\A, 0x20019) -> 2 [injected]");
}

TEST(Faults, HookSeesEachCallBeforeItRuns) {
  Machine machine;
  std::vector<std::string> seen;
  machine.faults().setHook([&](const Call& call) -> platform::Error {
    // A nonzero return becomes the result of the call, here 5.
    seen.push_back(call.op);
    return call.op == "OpenSCManagerA" ? 5 : 0;
  });
  // Starts as a nonempty handle so that the check below shows the failed open clearing it; an
  // empty one would pass even if left untouched.
  platform::ScManagerHandle manager{77};
  EXPECT_EQ(
      machine.services().openSCManager(platform::kScManagerAllAccess, manager),
      5u);
  EXPECT_EQ(manager, platform::ScManagerHandle{});
  machine.clock().sleep(10);  // cannot fail, so not offered to the hook
  EXPECT_EQ(seen, std::vector<std::string>{"OpenSCManagerA"});
  EXPECT_EQ(machine.log().ops(),
            (std::vector<std::string>{"OpenSCManagerA", "Sleep"}));
}

TEST(Handles, BadClosesAreRefusedCountedAndLogged) {
  Machine machine;
  platform::ProcessInformation process;
  platform::CreateProcessRequest request;
  char16_t commandLine[] = u"C:\\A\\uninst.exe -a";
  request.commandLine = commandLine;
  request.creationFlags = platform::kDetachedProcess;
  request.startupInfoSize = 68;
  ASSERT_EQ(machine.processes().createProcess(request, process), 0u);
  commandLine[0] = u'X';  // the request was copied at the call
  EXPECT_EQ(machine.processes().launches().at(0).commandLine,
            u"C:\\A\\uninst.exe -a");
  // One launch yields two handles, the process and its thread, and the caller has to close both.
  EXPECT_EQ(machine.openHandleCount(), 2u);

  EXPECT_EQ(machine.processes().closeHandle(process.thread), 0u);
  // Closing twice gives 6, the invalid handle error, and so does closing the invalid entry handle;
  // these are the two bad closes counted below.
  EXPECT_EQ(machine.processes().closeHandle(process.thread), 6u);
  EXPECT_EQ(machine.files().closeHandle(platform::kInvalidEntryHandle), 6u);
  EXPECT_EQ(machine.processes().closeHandle(process.process), 0u);

  EXPECT_EQ(machine.badCloses(), 2u);
  EXPECT_EQ(machine.openHandleCount(), 0u);
  std::vector<std::string> closes;
  for (const Call& call : machine.log().calls("CloseHandle")) {
    closes.push_back(call.args[0] + " " + std::to_string(call.result));
  }
  // Closes made through the processes and files areas share one log in call order. A handle
  // already closed has lost its kind, so its second close is logged as unknown.
  EXPECT_EQ(closes, (std::vector<std::string>{"thread 0", "unknown 6",
                                              "entry 6", "process 0"}));
}

TEST(Clock, TimePassesOnlyThroughSleepsAndWaits) {
  Machine machine;
  // The tick count is 32 bits wide: 0xFFFFFF00 + 0x100 wraps to 0. The time from now() counts from
  // the machine's start instead and is unaffected by this setting.
  machine.clock().setTickCountAtStart(0xFFFFFF00u);
  machine.clock().sleep(0x100);
  EXPECT_EQ(machine.clock().tickCount(), 0u);
  const platform::WindowHandle hung =
      machine.desktop().addWindow("Admin", false);
  // The window was added as not answering, so the send uses up its whole 5000 ms and the window
  // stays. Together with the sleep the clock reads 256 + 5000 = 5256.
  EXPECT_EQ(machine.desktop().sendMessageTimeout(hung, platform::kWmSysCommand,
                                                 platform::kScClose, 0, 5000),
            platform::kErrorTimeout);
  EXPECT_EQ(machine.clock().now(), 0x100u + 5000u);
  EXPECT_TRUE(machine.desktop().windowExists(hung));
}

TEST(Desktop, CloseRequestClosesAnAnsweringWindow) {
  Machine machine;
  FakeDesktop& desktop = machine.desktop();
  const platform::WindowHandle older = desktop.addWindow("Admin");
  const platform::WindowHandle newer = desktop.addWindow("Admin");
  // Titles match without regard to case, and the window added last is found first.
  EXPECT_EQ(desktop.findWindow("ADMIN"), newer);  // the top of the z-order
  EXPECT_EQ(desktop.sendMessageTimeout(newer, platform::kWmSysCommand,
                                       platform::kScClose, 0, 5000),
            0u);
  EXPECT_FALSE(desktop.windowExists(newer));
  EXPECT_EQ(desktop.findWindow("Admin"), older);
  // A window that answers costs no time, whatever timeout was given.
  EXPECT_EQ(machine.clock().now(), 0u);
}

TEST(Desktop, QuitComesOnlyAfterPostedMessagesAndEmptyQueueDoesNotHang) {
  Machine machine;
  FakeDesktop& desktop = machine.desktop();
  desktop.postMessage({}, platform::kWmCommand, 1, 0);
  desktop.postQuitMessage(3);
  // Posted after the quit request, yet taken before it, because the request waits until no posted
  // message is left.
  desktop.postMessage({}, platform::kWmCommand, 2, 0);
  EXPECT_TRUE(desktop.quitQueued());

  std::vector<std::uint32_t> taken;
  platform::Message message;
  while (desktop.getMessage(message)) {
    taken.push_back(static_cast<std::uint32_t>(message.wParam));
  }
  EXPECT_EQ(taken, (std::vector<std::uint32_t>{1, 2}));
  // The call that ends the loop still fills in the message, with the exit code 3 as its wParam.
  EXPECT_EQ(message.message, platform::kWmQuit);
  EXPECT_EQ(message.wParam, 3u);
  EXPECT_FALSE(desktop.blockedOnEmptyQueue());
  // The quit request was used up by the loop, so this call finds nothing at all, which is the case
  // recorded as blocking.
  EXPECT_FALSE(desktop.getMessage(message));
  EXPECT_TRUE(desktop.blockedOnEmptyQueue());
}

TEST(Desktop, DialogLifeReachesItsProcedure) {
  Machine machine;
  FakeDesktop& desktop = machine.desktop();
  RecordingProcedure procedure;
  platform::WindowHandle dialog;
  // No template 101 is found, so creation fails with 1814; the procedure hears nothing of it, as
  // the single WM_INITDIALOG below shows.
  EXPECT_EQ(desktop.createDialog(101, {}, procedure, dialog), 1814u);
  ASSERT_EQ(desktop.createDialog(102, {}, procedure, dialog), 0u);
  const platform::WindowHandle text = desktop.getDlgItem(dialog, 1006);
  EXPECT_EQ(desktop.windowText(text), "");
  EXPECT_EQ(desktop.setWindowText(text, "Client Agent"), 0u);
  EXPECT_EQ(desktop.windowText(text), "Client Agent");
  EXPECT_EQ(desktop.getWindowRect(dialog).width(), 278);

  desktop.postMessage(dialog, platform::kWmCommand, platform::kIdCancel, 0);
  platform::Message message;
  desktop.getMessage(message);
  // A posted message reaches the procedure only once it is taken from the queue and dispatched,
  // unlike the creation and destruction messages, which arrive during those calls.
  desktop.dispatchDialogMessage(dialog, message);
  EXPECT_EQ(desktop.destroyWindow(dialog), 0u);

  EXPECT_EQ(procedure.received,
            (std::vector<std::uint32_t>{
                platform::kWmInitDialog, platform::kWmCommand,
                platform::kWmDestroy, platform::kWmNcDestroy}));
  // The first message came while createDialog was still running, and already carried the handle
  // that the call then gave back.
  EXPECT_EQ(procedure.dialogs.front(), dialog);
  EXPECT_FALSE(desktop.windowExists(text));
  EXPECT_TRUE(desktop.dialogs().empty());
}

TEST(Desktop, MessageBoxAndSetupEntryRecordTheMachineAtThatMoment) {
  Machine machine;
  machine.registry().createKey("SOFTWARE");
  KeyHandle key;
  // Left open across the message box on purpose, so that its record has one open handle to show.
  machine.registry().regOpenKeyEx(kHkeyLocalMachine, "SOFTWARE", kKeyRead, key);
  EXPECT_EQ(machine.desktop().messageBox({}, "text", "Warning",
                                         platform::kMbIconExclamation),
            platform::kIdOk);
  machine.setupLibrary().callEntry101();
  machine.desktop().postQuitMessage(0);
  machine.setupLibrary().callEntry101();
  // Closed before the checks: the record must still say 1, since it holds the count from when the
  // box was shown.
  machine.registry().regCloseKey(key);

  ASSERT_EQ(machine.desktop().messageBoxes().size(), 1u);
  EXPECT_EQ(machine.desktop().messageBoxes()[0].openHandles, 1u);
  EXPECT_EQ(machine.desktop().messageBoxes()[0].caption, "Warning");
  EXPECT_EQ(machine.setupLibrary().callsWithQuitQueued(),
            (std::vector<bool>{false, true}));
}

// An operation name no fake records is refused wherever a test names one,
// so a misspelt or renamed operation cannot match nothing in silence.
TEST(MachineTest, UnknownOperationNamesAreRefused) {
  Machine machine;
  EXPECT_THROW(machine.log().count("DeleteServiceA"), std::invalid_argument);
  EXPECT_THROW(machine.log().calls("RegDeleteKey"), std::invalid_argument);
  EXPECT_THROW(machine.faults().fail("CreateProcessA", 5),
               std::invalid_argument);
  // A known operation that was never called counts as 0 and does not throw.
  EXPECT_EQ(machine.log().count("DeleteService"), 0u);
}

}  // namespace
}  // namespace fake
