/*
 * Runs a menu loop that edits the live line settings in place while the UART keeps running on the
 * old ones. Each round shows the top window, hands the answer to one of the Choose functions, then
 * rebuilds the display text that the next top window uses as its header. Completion resets the
 * rings and flow state and programs the UART; ESC copies back the values saved on entry.
 */
#include "serial/settings_dialog.h"

#include <cstdint>

#include "console/beep.h"
#include "serial/line_settings.h"
#include "serial/uart_driver.h"
#include "system/system.h"
#include "widgets/choice_list.h"
#include "widgets/dialog_window.h"
#include "widgets/screen_save.h"
#include "widgets/yes_no.h"

namespace kvt {

namespace {

constexpr std::uint8_t kSettingsFrameColour = 12;  // black on blue
constexpr std::uint8_t kBaudFrameColour = 32;      // black on magenta

// Thirteen characters and the zero after them. Each item must keep this width, and the last one
// gets its zero from the end of the literal.
constexpr std::uint8_t kSettingsItemStride = 14;
constexpr char kSettingsItems[] =
    "Baud rate = 1\0"
    "X flow    = 2\0"
    "Data bit  = 3\0"
    "Parity    = 4\0"
    "Stop bit  = 5\0"
    "Completion= 6";
constexpr std::uint8_t kSettingsItemCount = 6;

// The rates the dialog offers: item 1 is index 3 (300), items 2 to 9 are
// indexes 5 to 12 (1200 to 115200).
constexpr std::uint8_t kBaudItemStride = 10;
constexpr char kBaudItems[] =
    "300  = 1 \0"
    "1200 = 2 \0"
    "2400 = 3 \0"
    "4800 = 4 \0"
    "9600 = 5 \0"
    "19200= 6 \0"
    "38400= 7 \0"
    "57600= 8 \0"
    "11520= 9 ";
constexpr std::uint8_t kBaudItemCount = 9;

// The items of the two-way lists are padded to 11 characters each. AskTwoWay is given no stride,
// so keep the widths alike.
constexpr char kDataBitItems[] =
    "8 bit  = 1 \0"
    "7 bit  = 2 ";
constexpr char kParityItems[] =
    "Odd  = 1   \0"
    "even = 2   ";
constexpr char kStopBitItems[] =
    "1 bit  = 1 \0"
    "2 bit  = 2 ";

void SetBit(std::uint8_t& mode, std::uint8_t bit, bool on) {
  mode = static_cast<std::uint8_t>(on ? (mode | bit) : (mode & ~bit));
}

// The value must lie within the mask; bits outside it would be set in the other fields of the
// mode.
void SetField(std::uint8_t& mode, std::uint8_t mask, std::uint8_t value) {
  mode = static_cast<std::uint8_t>((mode & ~mask) | value);
}

// The top window with the pending values on its first line. Returns the
// answer; highlight is where the bar starts and is left where it was when
// the answer was given.
std::uint8_t AskTopWindow(System& sys, std::uint8_t& highlight) {
  SetWindow(sys, kSettingsShape, kSettingsFrameColour, " RS-232C Setting");
  // Points at the display text itself, so FormatLineSettings has to run after a change and before
  // this window is drawn.
  sys.dialog.window.header = reinterpret_cast<const char*>(sys.serial.display_text.data());
  SetChoiceItems(sys, {.items = kSettingsItems,
                       .stride = kSettingsItemStride,
                       .count = kSettingsItemCount,
                       .current = highlight,
                       .offset = 1});
  ResetChoice(sys);
  const std::uint8_t end = ChoiceList(sys);
  highlight = sys.dialog.results.highlighted;
  return end == kEsc ? kEsc : ChoiceAnswer(sys);
}

// ESC leaves the index unchanged; an answer outside '1' to '9' beeps and draws the list again.
void ChooseBaudRate(System& sys) {
  for (;;) {
    SetWindow(sys, kListShape, kBaudFrameColour, " Setting of the baud rate");
    SetChoiceItems(sys, {.items = kBaudItems, .stride = kBaudItemStride, .count = kBaudItemCount});
    ResetChoice(sys);
    if (ChoiceList(sys) == kEsc) return;
    const std::uint8_t answer = ChoiceAnswer(sys);
    // Handled apart because index 4 (600) is not offered, which breaks the even step between items
    // and indexes.
    if (answer == '1') {
      sys.serial.line_settings.baud_index = 3;
      return;
    }
    if (answer >= '2' && answer <= '9') {
      // '2' gives index 5 (1200) and '9' gives index 12 (115200).
      sys.serial.line_settings.baud_index = static_cast<std::uint8_t>(answer - '0' + 3);
      return;
    }
    Beep(sys);
  }
}

// The hard flow question is asked only after a no to XON/XOFF. By then the XON/XOFF bit is already
// cleared, so leaving the second question unanswered keeps that change and the old hard_flow. A
// yes to the first question does not touch hard_flow.
void ChooseFlowControl(System& sys) {
  LineSettings& ls = sys.serial.line_settings;
  const std::uint8_t xon = AskTwoWay(sys, " Is X flow control done?", kYesNoItems);
  if (xon == '1') SetBit(ls.mode, kModeXonXoff, true);
  if (xon != '2') return;
  SetBit(ls.mode, kModeXonXoff, false);
  const std::uint8_t hard =
      AskTwoWay(sys, " Is a hard flow control?", kYesNoItems, kSecondQuestion);
  if (hard == '1') ls.hard_flow = 1;
  if (hard == '2') ls.hard_flow = 0;
}

void ChooseDataBits(System& sys) {
  LineSettings& ls = sys.serial.line_settings;
  const std::uint8_t answer = AskTwoWay(sys, " Data bit selection", kDataBitItems);
  if (answer == '1') SetField(ls.mode, kModeLengthMask, kModeLength8);
  if (answer == '2') SetField(ls.mode, kModeLengthMask, kModeLength7);
}

// Turning parity off keeps the even bit, so the earlier sense is still there when parity is turned
// on again. If the second question gets neither '1' nor '2', parity stays on with that sense.
void ChooseParity(System& sys) {
  LineSettings& ls = sys.serial.line_settings;
  const std::uint8_t parity = AskTwoWay(sys, " Is the parity selected?", kYesNoItems);
  if (parity == '2') SetBit(ls.mode, kModeParity, false);
  if (parity != '1') return;
  SetBit(ls.mode, kModeParity, true);
  const std::uint8_t sense = AskTwoWay(sys, " Setting of parity", kParityItems, kSecondQuestion);
  if (sense == '1') SetBit(ls.mode, kModeEven, false);
  if (sense == '2') SetBit(ls.mode, kModeEven, true);
}

void ChooseStopBits(System& sys) {
  LineSettings& ls = sys.serial.line_settings;
  const std::uint8_t answer = AskTwoWay(sys, " Setting of stop bit", kStopBitItems);
  if (answer == '1') SetField(ls.mode, kModeStopMask, kModeStop1);
  if (answer == '2') SetField(ls.mode, kModeStopMask, kModeStop2);
}

// Puts the pending settings in force: nothing queued or received under the
// old ones survives.
void Complete(System& sys) {
  // Masked so that the interrupt handler, which also works on the rings, cannot run while they and
  // the flow state are being reset.
  MaskUartIrq(sys);
  ResetRings(sys);
  ResetFlowState(sys);
  UnmaskUartIrq(sys);
  ProgramUart(sys);
}

}  // namespace

void SettingsDialog(System& sys) {
  // Saved once, before the loop: saving in each round would make ESC undo only the latest change.
  SaveLineSettings(sys.serial.line_settings);
  FormatLineSettings(sys);
  SaveScreen(sys);
  // Kept outside the loop so the bar comes back to the item it was on in the round before.
  std::uint8_t highlight = 1;
  for (;;) {
    const std::uint8_t answer = AskTopWindow(sys, highlight);
    switch (answer) {
      case kEsc:
        // Nothing has been written to the UART at this point, so putting the values back is
        // enough. It has to come before FormatLineSettings, or the display text would show the
        // discarded ones.
        RestoreLineSettings(sys.serial.line_settings);
        RestoreScreen(sys);
        FormatLineSettings(sys);
        return;
      case '1':
        ChooseBaudRate(sys);
        break;
      case '2':
        ChooseFlowControl(sys);
        break;
      case '3':
        ChooseDataBits(sys);
        break;
      case '4':
        ChooseParity(sys);
        break;
      case '5':
        ChooseStopBits(sys);
        break;
      case '6':
        Complete(sys);
        RestoreScreen(sys);
        FormatLineSettings(sys);
        return;
      default:
        // Redrawn whole and asked again, the bar where it was.
        continue;
    }
    // Back to the terminal's screen, then taken again for the next round,
    // so the top window is drawn on it as at the start.
    RestoreScreen(sys);
    // Each pass ends with a screen saved again, which the RestoreScreen of the next pass or of the
    // exit takes back.
    SaveScreen(sys);
    FormatLineSettings(sys);
  }
}

}  // namespace kvt
