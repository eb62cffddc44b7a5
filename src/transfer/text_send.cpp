#include "transfer/text_send.h"

#include "console/beep.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "console/terminal_output.h"
#include "console/windows.h"
#include "platform/control_codes.h"
#include "platform/file_slots.h"
#include "platform/timers.h"
#include "serial/serial_state.h"
#include "serial/transmit.h"
#include "serial/uart_driver.h"
#include "system/system.h"
#include "transfer/send_file.h"
#include "transfer/transfer_messages.h"
#include "widgets/dialogs.h"
#include "widgets/saved_colour.h"

namespace kvt {

namespace {

constexpr const char* kTextUploadTitle = " Text file upload";
constexpr const char* kUploadHint = " S=Pause  ESC=End";
constexpr std::uint8_t kBarColour = 52;  // black on cyan
// The window the replies are shown in: rows 2 to 23 counted from 1.
constexpr std::uint8_t kUploadWindow = 1;
constexpr int kWindowTop = 1;
constexpr int kWindowBottom = 22;
constexpr std::uint8_t kQuietSeconds = 6;
// Looks at the received data after each byte sent: twice with the short
// pacing, six times after the pause of the normal one.
constexpr int kShowsHighSpeed = 2;
constexpr int kShowsNormal = 6;
constexpr std::uint8_t kTransmittedColour = 62;  // black on yellow
const std::uint8_t kTransmitted[] = "\r\n file was Transmission \r\n";

// The text sender's reader: every byte but LF goes on the line, then the
// pace. The pause of the normal pacing stands for the PC's busy loop after
// each byte, on every kind of line: the user chose it because the far side
// cannot take the text faster, and a program on a pty or an exec: line is
// such a far side as much as a device behind a wire is.
class UploadSink final : public ByteSink {
 public:
  explicit UploadSink(System& sys) : sys_(sys), high_speed_(sys.terminal.high_speed_send == 1) {}

  bool Take(std::uint8_t byte) override {
    if (byte == kLf) return false;
    SendByte(sys_, byte);
    if (high_speed_) {
      for (int i = 0; i < kShowsHighSpeed; ++i) ShowReceived(sys_);
      return false;
    }
    host::Machine& machine = sys_.host.machine;
    machine.WaitUntil(machine.clock().Now() + kBusyPause);
    for (int i = 0; i < kShowsNormal; ++i) ShowReceived(sys_);
    return false;
  }

 private:
  System& sys_;
  bool high_speed_;
};

void DrawBar(System& sys, WindowShape shape, const char* text) {
  SetWindow(sys, shape, kBarColour, text);
  DrawWindow(sys);
}

// After the last byte: replies are shown until six seconds pass without
// one, or a key (which is taken) ends the watch. Beeps before and after.
void WatchReplies(System& sys) {
  SecondsTimer& timer = sys.platform.seconds_timer_a;
  host::Machine& machine = sys.host.machine;
  Beep(sys);
  StartSecondsTimer(timer, kQuietSeconds);
  for (;;) {
    if (ShowReceived(sys)) {
      StartSecondsTimer(timer, kQuietSeconds);
      machine.MarkProgress();
    }
    if (ReadKey(sys) != 0) break;
    PollSecondsTimer(sys, timer);
    if (timer.expired != 0) break;
    KickTransmitter(sys);
    machine.Idle();
  }
  Beep(sys);
}

}  // namespace

bool ShowReceived(System& sys) {
  bool shown = false;
  // A line without a wire hands over more at each poll of an empty ring:
  // one ring's worth at most per call, so a far side that never stops
  // cannot hold the sender.
  for (int i = 0; i < kReceiveRingSize; ++i) {
    const std::optional<std::uint8_t> got = ReadReceived(sys);
    if (!got) break;
    TerminalOutput(sys, *got == kEsc ? std::uint8_t{'^'} : *got);
    shown = true;
  }
  return shown;
}

int SendTextFile(System& sys) {
  RestoreScreen(sys);
  SaveScreen(sys);
  DrawBar(sys, kTitleBarShape, kTextUploadTitle);
  DrawBar(sys, kHintBarShape, kUploadHint);
  OpenWindow(sys, kUploadWindow, kWindowTop, kWindowBottom, 0, kScreenColumns - 1, true);
  sys.send_file.display = 0;
  sys.send_file.abort_marker = 0;
  UploadSink sink(sys);
  const int result = SendFile(sys, sink);
  if (result == 0) WatchReplies(sys);
  CloseWindow(sys, kUploadWindow);
  if (result != 0) {
    FileClose(sys, kSlotLoader);
    Beep(sys);
    PrintString(sys, kFileError);
    WaitTicks(sys, kMessageTicks);
    RestoreScreen(sys);
    return 1;
  }
  sys.send_file.transfer_done = 1;
  RestoreScreen(sys);
  return 0;
}

void ReportTransmission(System& sys) {
  const SavedColour saved = SaveColour(sys);
  SetColourNumber(sys, kTransmittedColour, 1);
  PrintString(sys, kTransmitted);
  RestoreColour(sys, saved);
}

}  // namespace kvt
