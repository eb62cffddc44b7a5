/*
 * Drives the serial settings dialog from a scripted keyboard and checks what it draws, what it
 * keeps and what reaches the UART. Keys are queued first, then SettingsDialog runs until one of
 * them closes it, so a script has to end in 6 or ESC at the top window. Checks on the open window
 * sit in on_take, which gets the running number of the key being taken; the rest look at the
 * serial state, the fake line's record and the screen after the dialog returns. Choices stay
 * pending until 6 puts them in force, while ESC at the top drops them.
 */
#include "serial/settings_dialog.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "serial/uart_driver.h"
#include "widgets/dialog_bench.h"

namespace kvt {
namespace {

using testing::DialogBench;

struct SettingsDialogTest : ::testing::Test {
  DialogBench b;

  void Keys(std::initializer_list<std::uint16_t> keys) {
    for (std::uint16_t k : keys) b.keyboard.Type(k);
  }
  // Reads up to the first NUL, so display_text must stay terminated. The text includes the closing
  // CR LF.
  std::string Display() const {
    return std::string(reinterpret_cast<const char*>(b.sys.serial.display_text.data()));
  }
  // Counts format changes since the last ClearRecord, so a test clears the record just before the
  // dialog to count only what the dialog causes.
  int FormatEvents() const {
    int n = 0;
    for (const host::FakeLine::Event& e : b.line.events()) {
      if (e.kind == host::FakeLine::Event::Kind::kFormat) ++n;
    }
    return n;
  }
};

TEST_F(SettingsDialogTest, DrawsTheSettingsWindow) {
  // Key 1 is the ESC itself: when it is taken the window is fully drawn and nothing has been
  // answered yet. Text and Attr count from 0, so row 10, column 30 is (9, 29) and the opposite
  // corner is (17, 68).
  b.keyboard.on_take = [this](int number, std::uint16_t) {
    if (number != 1) return;
    // Rows 10 to 18, columns 30 to 69 counted from 1; black on blue.
    EXPECT_EQ(b.Text(9, 29, 16), " RS-232C Setting");
    EXPECT_EQ(b.Attr(9, 29), 0x10);
    EXPECT_EQ(b.Attr(17, 68), 0x10);
    EXPECT_EQ(b.Text(10, 30, 18), "B9600-C8-S1-PNO-XN");
    const char* items[] = {"Baud rate = 1", "X flow    = 2", "Data bit  = 3",
                           "Parity    = 4", "Stop bit  = 5", "Completion= 6"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(b.Text(11 + i, 30, 13), items[i]);
    EXPECT_EQ(b.Attr(11, 30), 0x60);  // the bar on the first item
    EXPECT_EQ(b.Attr(12, 30), 0x0F);
  };
  Keys({testing::kKeyEsc});
  SettingsDialog(b.sys);
}

TEST_F(SettingsDialogTest, EscapeAfterChangingTheRateKeepsTheOldRate) {
  // A filled screen makes a window that is not taken away cleanly show up in the comparison at the
  // end.
  b.FillTerminal();
  const testing::ScreenSnapshot before = b.Snapshot();
  b.line.ClearRecord();
  b.keyboard.on_take = [this](int number, std::uint16_t) {
    // Back in the top window after the choice, the first line shows the
    // pending rate.
    if (number == 3) {
      EXPECT_EQ(b.Text(10, 30, 18), "B19200C8-S1-PNO-XN");
    }
  };
  Keys({'1', '6', testing::kKeyEsc});
  SettingsDialog(b.sys);
  // The index is not the menu number: 9600 is answer 5 in the rate list but index 8 here.
  EXPECT_EQ(b.sys.serial.line_settings.baud_index, 8);
  EXPECT_EQ(Display(), "B9600-C8-S1-PNO-XN\r\n");
  EXPECT_EQ(FormatEvents(), 0);
  EXPECT_EQ(b.line.format().baud, 9600u);
  testing::ExpectSameScreen(before, b.Snapshot());
}

TEST_F(SettingsDialogTest, CompletionProgramsTheUartAgainAndEmptiesBothRings) {
  b.FillTerminal();
  const testing::ScreenSnapshot before = b.Snapshot();
  b.Receive("received before");
  ASSERT_EQ(b.sys.serial.receive_ring.count, 15);
  // With CTS off the queued bytes stay in the transmit ring.
  b.line.SetCts(false);
  // The UART learns of the CTS change only at a device poll; without this one it could still send
  // the bytes queued next.
  b.uart.Poll(b.clock.Now() + host::kMilli);
  for (char c : std::string("queued")) QueueTransmit(b.sys, static_cast<std::uint8_t>(c));
  ASSERT_GT(b.sys.serial.transmit_ring.count, 0);
  // Spoil the UART's registers: 7 data bits, DTR and RTS off, no interrupts;
  // the dialog must write them all again from the unchanged settings.
  b.machine.Out(0x3FB, 0x02);
  b.machine.Out(0x3FC, 0x00);
  b.machine.Out(0x3F9, 0x00);
  // Set by hand so that the check for 0 below proves the dialog's programming clears it.
  b.sys.serial.transmit_stalled = 1;
  b.line.ClearRecord();

  Keys({'6'});
  SettingsDialog(b.sys);

  EXPECT_EQ(b.sys.serial.receive_ring.count, 0);
  EXPECT_EQ(b.sys.serial.transmit_ring.count, 0);
  EXPECT_FALSE(ReadReceived(b.sys).has_value());
  // The record was cleared after the registers were spoiled, so this one event is the return from
  // 7 to 8 data bits.
  EXPECT_EQ(FormatEvents(), 1);
  EXPECT_EQ(b.line.format(), (host::LineFormat{9600, 8, host::Parity::kNone, 1}));
  EXPECT_TRUE(b.line.dtr());
  EXPECT_TRUE(b.line.rts());
  EXPECT_EQ(b.machine.In(0x3F9), 0x01);  // received-data interrupt on
  EXPECT_EQ(b.sys.serial.transmit_stalled, 0);
  testing::ExpectSameScreen(before, b.Snapshot());
}

// The script splits into 1 6 (rate), 3 2 (data bits), 4 1 2 (parity on, then even), 5 2 (stop
// bits), 2 2 1 (no XON/XOFF, then hard flow) and 6.
TEST_F(SettingsDialogTest, CompletionPutsEveryPendingChangeInForce) {
  // 19200; 7 data bits; even parity; 2 stop bits; no XON/XOFF but hard flow.
  Keys({'1', '6', '3', '2', '4', '1', '2', '5', '2', '2', '2', '1', '6'});
  SettingsDialog(b.sys);
  EXPECT_EQ(b.line.format(), (host::LineFormat{19200, 7, host::Parity::kEven, 2}));
  EXPECT_EQ(b.sys.serial.flow_mode, kFlowRtsCts);
  EXPECT_EQ(Display(), "B19200C7-S2-PYE-XH\r\n");
}

// The rate fills five characters of the display, with a dash closing a shorter one: "300 -",
// "9600-", "19200", and 115200 cut to "11520". The parity letters are on or off, then the sense,
// which outlives switching parity off: 4 1 2 4 2 ends in PNE. ESC at the sense question does not
// undo the yes before it, hence PYO.
TEST_F(SettingsDialogTest, EachChoiceOfItsSubWindow) {
  struct Case {
    const char* name;
    // The list does not own its keys. Their arrays live as long as the cases table because it is
    // brace-initialized in place; a Case copied somewhere longer-lived would dangle.
    std::initializer_list<std::uint16_t> keys;
    const char* display;
  };
  // In the case by the bar, one Up from the opening position lands on the ninth and last rate, so
  // the bar starts on the first rate rather than the current one and wraps around.
  const Case cases[] = {
      {"300 baud", {'1', '1'}, "B300 -C8-S1-PNO-XN"},
      {"1200 baud", {'1', '2'}, "B1200-C8-S1-PNO-XN"},
      {"2400 baud", {'1', '3'}, "B2400-C8-S1-PNO-XN"},
      {"4800 baud", {'1', '4'}, "B4800-C8-S1-PNO-XN"},
      {"9600 baud", {'1', '5'}, "B9600-C8-S1-PNO-XN"},
      {"38400 baud", {'1', '7'}, "B38400C8-S1-PNO-XN"},
      {"57600 baud", {'1', '8'}, "B57600C8-S1-PNO-XN"},
      {"115200 baud", {'1', '9'}, "B11520C8-S1-PNO-XN"},
      {"a rate by the bar", {'1', testing::kKeyUp, testing::kKeyEnter}, "B11520C8-S1-PNO-XN"},
      {"a rate, another key asks again", {'1', 'x', '3'}, "B2400-C8-S1-PNO-XN"},
      {"ESC keeps the rate", {'1', testing::kKeyEsc}, "B9600-C8-S1-PNO-XN"},
      {"XON/XOFF", {'2', '1'}, "B9600-C8-S1-PNO-XY"},
      {"hard flow", {'2', '2', '1'}, "B9600-C8-S1-PNO-XH"},
      {"no flow control", {'2', '2', '2'}, "B9600-C8-S1-PNO-XN"},
      {"ESC at the flow question", {'2', testing::kKeyEsc}, "B9600-C8-S1-PNO-XN"},
      {"7 data bits", {'3', '2'}, "B9600-C7-S1-PNO-XN"},
      {"7 then 8 data bits", {'3', '2', '3', '1'}, "B9600-C8-S1-PNO-XN"},
      {"odd parity", {'4', '1', '1'}, "B9600-C8-S1-PYO-XN"},
      {"even parity by the bar",
       {'4', '1', testing::kKeyDown, testing::kKeyEnter},
       "B9600-C8-S1-PYE-XN"},
      {"parity off again", {'4', '1', '2', '4', '2'}, "B9600-C8-S1-PNE-XN"},
      {"ESC at the parity sense keeps parity on",
       {'4', '1', testing::kKeyEsc},
       "B9600-C8-S1-PYO-XN"},
      {"2 stop bits", {'5', '2'}, "B9600-C8-S2-PNO-XN"},
      {"another key asks the question again", {'5', '7', '2'}, "B9600-C8-S2-PNO-XN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new bench for each case starts from the default settings again, so no choice carries over
    // into the next row.
    DialogBench bench;
    for (std::uint16_t k : c.keys) bench.keyboard.Type(k);
    // The scripts in the table stop back at the top window; this 6 puts the choice in force and
    // closes the dialog.
    bench.keyboard.Type('6');
    SettingsDialog(bench.sys);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bench.sys.serial.display_text.data())),
              std::string(c.display) + "\r\n");
  }
}

// The keys change all five settings before the ESC, so a field written early, ahead of Completion,
// would show in the checks.
TEST_F(SettingsDialogTest, EscapeInTheTopWindowDiscardsEveryChange) {
  Keys({'1', '9', '2', '1', '3', '2', '4', '1', '2', '5', '2', testing::kKeyEsc});
  b.line.ClearRecord();
  SettingsDialog(b.sys);
  const LineSettings& ls = b.sys.serial.line_settings;
  EXPECT_EQ(ls.mode, 0x4C);
  EXPECT_EQ(ls.baud_index, 8);
  EXPECT_EQ(ls.hard_flow, 0);
  EXPECT_EQ(FormatEvents(), 0);
}

// A key that is no answer redraws the window whole and asks again, the bar
// where it was when the key was typed.
TEST_F(SettingsDialogTest, AKeyOutsideOneToSixRedraws) {
  b.keyboard.on_take = [this](int number, std::uint16_t) {
    if (number == 2) {
      // The "x" was just taken: spoil the window to see it drawn again.
      b.video.Put(13, 31, host::Cell{'#', 0x47});
      b.video.Put(9, 35, host::Cell{'#', 0x47});
    }
    if (number == 3) {
      EXPECT_EQ(b.Text(13, 30, 13), "Data bit  = 3");
      EXPECT_EQ(b.Text(9, 29, 16), " RS-232C Setting");
      EXPECT_EQ(b.Attr(12, 30), 0x60);  // still on item 2
    }
  };
  // Down puts the bar on item 2 and x is no answer. Enter then opens the flow question only if the
  // bar stayed there, and 1 picks XON/XOFF, which the flow mode confirms after 6.
  Keys({testing::kKeyDown, 'x', testing::kKeyEnter, '1', '6'});
  SettingsDialog(b.sys);
  EXPECT_EQ(b.sys.serial.flow_mode, kFlowXonXoff);
  EXPECT_EQ(b.speaker.beeps(), 0);
}

TEST_F(SettingsDialogTest, FunctionKeysInTheTopWindowAreNoAnswers) {
  Keys({testing::kKeyF3, testing::kKeyEsc});
  SettingsDialog(b.sys);
  // Both keys were taken, so F3 did not close the dialog; it asked again and the ESC ended it.
  EXPECT_EQ(b.keyboard.left(), 0u);
  EXPECT_EQ(b.sys.serial.line_settings.baud_index, 8);
}

TEST_F(SettingsDialogTest, TheBarComesBackOnTheItemOfTheLastAnswer) {
  // The key number runs on across both dialogs: the first takes keys 1 to 6, so 7 is the 5 typed
  // at the reopened window and 9 its last ESC. Item n stands on row 10 + n, so item 4 is row 14.
  b.keyboard.on_take = [this](int number, std::uint16_t) {
    if (number == 6) {
      EXPECT_EQ(b.Attr(14, 30), 0x60) << "back on item 4";
    }
    if (number == 7) {
      EXPECT_EQ(b.Attr(11, 30), 0x60) << "opened again on item 1";
    }
    if (number == 9) {
      EXPECT_EQ(b.Attr(11, 30), 0x60) << "a typed digit leaves the bar";
    }
  };
  // Down three times, CR on "Parity    = 4": the bar comes back on item 4.
  Keys({testing::kKeyDown, testing::kKeyDown, testing::kKeyDown, testing::kKeyEnter,
        testing::kKeyEsc, testing::kKeyEsc});
  SettingsDialog(b.sys);
  // Opened again, the dialog starts on item 1.
  Keys({'5', testing::kKeyEsc, testing::kKeyEsc});
  SettingsDialog(b.sys);
}

TEST_F(SettingsDialogTest, SubWindowsStandInTheirShapes) {
  // A check at key n sees the window waiting for that key, before the key acts. Key 4 is the 2
  // that answers no to X flow, so the hard flow question appears only at key 5; likewise the
  // parity sense at key 10, after the 1 at key 9.
  b.keyboard.on_take = [this](int number, std::uint16_t) {
    if (number == 2) {
      // The baud rate list: rows 1 to 11, columns 1 to 40, black on magenta.
      EXPECT_EQ(b.Text(0, 0, 25), " Setting of the baud rate");
      EXPECT_EQ(b.Attr(0, 0), 0x50);
      EXPECT_EQ(b.Attr(10, 39), 0x50);
      EXPECT_EQ(b.Text(1, 1, 9), "300  = 1 ");
      EXPECT_EQ(b.Text(5, 1, 9), "9600 = 5 ");
      EXPECT_EQ(b.Text(9, 1, 9), "11520= 9 ");
    }
    if (number == 4) {
      EXPECT_EQ(b.Text(0, 0, 24), " Is X flow control done?");
      EXPECT_EQ(b.Attr(0, 0), 0x20);
    }
    if (number == 5) {
      EXPECT_EQ(b.Text(7, 2, 24), " Is a hard flow control?");
      EXPECT_EQ(b.Attr(7, 2), 0x30);
    }
    if (number == 7) {
      EXPECT_EQ(b.Text(0, 0, 19), " Data bit selection");
    }
    if (number == 9) {
      EXPECT_EQ(b.Text(0, 0, 24), " Is the parity selected?");
    }
    if (number == 10) {
      EXPECT_EQ(b.Text(7, 2, 18), " Setting of parity");
      EXPECT_EQ(b.Text(8, 3, 11), "Odd  = 1   ");
      EXPECT_EQ(b.Text(9, 3, 11), "even = 2   ");
    }
    if (number == 12) {
      EXPECT_EQ(b.Text(0, 0, 20), " Setting of stop bit");
      EXPECT_EQ(b.Text(1, 1, 11), "1 bit  = 1 ");
      EXPECT_EQ(b.Text(2, 1, 11), "2 bit  = 2 ");
    }
  };
  Keys({'1', testing::kKeyEsc, '2', '2', testing::kKeyEsc, '3', testing::kKeyEsc, '4', '1',
        testing::kKeyEsc, '5', testing::kKeyEsc, testing::kKeyEsc});
  SettingsDialog(b.sys);
  // Nothing left over means each ESC closed just one window; had one closed more, the dialog would
  // have ended with keys still queued.
  EXPECT_EQ(b.keyboard.left(), 0u);
}

}  // namespace
}  // namespace kvt
