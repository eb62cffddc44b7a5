/*
 * Brings the rig's system up on its fake devices, runs it until input and keys are used up, and
 * reads rows back from video memory.
 */
#include "transfer/transfer_rig.h"

#include "core/received_data.h"
#include "core/terminal_loop.h"
#include "serial/driver_setup.h"
#include "serial/uart_driver.h"

namespace kvt::testing {

TransferRig::TransferRig(bool wire)
    : line(clock, wire),
      uart(machine, line, host::UartModel::k16550A, 0x3F8, 4),
      sys(Host{.clock = clock,
               .machine = machine,
               .dos = observed,
               .video = video,
               .keyboard = keyboard,
               .status = notices,
               .charset = charset,
               .port_opener = port_opener,
               .uart = &uart}) {
  EXPECT_TRUE(machine.ports().Map(0x42, 0x43, speaker));
  EXPECT_TRUE(machine.ports().Map(0x61, 0x61, speaker));
  EXPECT_TRUE(machine.Attach(watch));
  StartDriver(sys);
  sys.console.active_window = sys.console.terminal_window;
  // Notes the screen at each key taken, so a dialog that closes on that key is still recorded.
  keyboard.on_take = [this](int, std::uint16_t) { watch.Note(); };
}

TransferRig::~TransferRig() {
  // The watch is declared after the machine and so destroyed before it; detaching keeps the
  // machine from holding a dead device.
  machine.Detach(watch);
  EXPECT_FALSE(keyboard.starved()) << "a dialog waited for keys the test did not type";
}

void TransferRig::Settle() {
  int quiet = 0;
  // Ends after three quiet rounds in a row, as any work resets the count; the upper limit stops a
  // system that never falls quiet.
  for (int i = 0; i < 1'000'000 && quiet < 3; ++i) {
    // With no key left the keyboard is not asked: the receive path alone,
    // as a turn with no key runs it.
    bool busy = keyboard.left() != 0;
    if (busy) {
      TerminalTurn(sys);
    } else {
      busy = DrainReceived(sys);
      KickTransmitter(sys);
    }
    if (busy || line.waiting() != 0) {
      quiet = 0;
      machine.MarkProgress();
    } else {
      ++quiet;
      machine.Idle();
    }
  }
}

std::string TransferRig::Row(int row) const {
  std::string text;
  for (int c = 0; c < host::VideoMemory::kColumns; ++c) {
    const std::uint8_t ch = video.At(row, c).ch;
    text.push_back(ch == 0 ? ' ' : static_cast<char>(ch));
  }
  // On a blank row the search gives npos, and adding 1 wraps to 0, so the result is empty.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

}  // namespace kvt::testing
