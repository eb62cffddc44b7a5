#include "tools/dos_shell.h"

#include <algorithm>
#include <cstring>

#include "console/dos_console.h"
#include "console/line_input.h"
#include "console/screen.h"
#include "console/terminal_output.h"
#include "host/uart/port_opener.h"
#include "platform/control_codes.h"
#include "serial/uart_driver.h"
#include "system/system.h"
#include "widgets/dialogs.h"

namespace kvt {

namespace {

const std::uint8_t kPressKeyText[] = "\r\nPlease push some keys that return to KVT900ZX$";
// The same text without its "$", for a host that shows it on the child's
// own terminal.
constexpr std::span<const std::uint8_t> kPressKeyHold(kPressKeyText, sizeof kPressKeyText - 2);

constexpr int kTailTextMax = kCommandTailSize - 2;
// A DOS menu entry is edited in a field of 40 cells, the window's inner
// width: 39 characters and the field's end, as many as the settings file
// gives an entry. The tail takes at most 39; a longer entry (none can be
// made here) runs the interactive interpreter.
constexpr int kMenuEditField = 40;
constexpr int kMenuTailLimit = 39;

constexpr std::uint8_t kDosFrameColour = 52;   // black on cyan
constexpr std::uint8_t kEditRowColour = 0xA9;  // bright cyan
constexpr std::uint8_t kEditTextColour = 54;   // bright cyan

std::span<const std::uint8_t> ZeroEnded(const std::uint8_t* text, std::size_t limit) {
  const std::size_t length =
      static_cast<std::size_t>(std::find(text, text + limit, std::uint8_t{0}) - text);
  return {text, length};
}

// The row under the screen save, blanked through a one-row window; the
// window in force before comes back.
void BlankRow25(System& sys) {
  ConsoleState& con = sys.console;
  const WindowRect previous = con.active_window;
  con.active_window = WindowRect{
      .top = kScreenRows - 1, .bottom = kScreenRows - 1, .left = 0, .right = kScreenColumns - 1};
  ClearWindow(sys);
  con.active_window = previous;
}

// Takes one key, both halves of an extended key, so none is left for the
// next reader.
void WaitForOneKey(System& sys) {
  if (DosReadKeyNoEcho(sys) == 0) DosReadKeyNoEcho(sys);
}

}  // namespace

CommandTail EmptyTail() {
  CommandTail tail;
  tail.bytes[0] = 0;
  tail.bytes[1] = kCr;
  tail.size = 2;
  return tail;
}

CommandTail CommandLineTail(std::span<const std::uint8_t> command) {
  static constexpr std::uint8_t kSwitch[] = {'/', 'C', ' '};
  CommandTail tail;
  const std::size_t length = std::min(command.size(), std::size_t{kTailTextMax} - sizeof kSwitch);
  std::memcpy(&tail.bytes[1], kSwitch, sizeof kSwitch);
  if (length > 0) std::memcpy(&tail.bytes[1 + sizeof kSwitch], command.data(), length);
  const std::size_t text = sizeof kSwitch + length;
  tail.bytes[0] = static_cast<std::uint8_t>(text);
  tail.bytes[1 + text] = kCr;
  tail.size = static_cast<int>(text + 2);
  return tail;
}

void RunChild(System& sys, std::uint8_t child_mode, const CommandTail& tail) {
  const bool release = (child_mode & kChildReleaseLine) != 0;
  ClearWindow(sys);
  ShowCursor(sys);
  if (release) {
    ReleaseUart(sys);
    sys.host.port_opener.ReleaseLine();
  }
  const StartupSettings& st = sys.startup;
  const bool wait = child_mode >= kChildKeepLineWait;
  TerminalChildOutput output(sys);
  // On a terminal of its own the child's text stays in sight under the
  // question, which the host asks there; elsewhere it is asked below, on
  // the screen the child wrote to.
  host::ChildHold hold{.text = wait ? kPressKeyHold : std::span<const std::uint8_t>()};
  const host::DosResult<std::uint16_t> ran = sys.host.dos.Exec(
      ZeroEnded(st.shell_path.data(), st.shell_path.size()), tail.view(), output, hold);
  if (!ran.ok()) TerminalOutput(sys, static_cast<std::uint8_t>('0' + ran.code));
  if (release) {
    // A device that cannot be had again closes the line, with the reason
    // on the status line; the driver takes the same UART either way.
    sys.host.port_opener.ReacquireLine();
    InstallUart(sys);
    ResetRings(sys);
    ResetFlowState(sys);
    ProgramUart(sys);
  }
  if (wait) {
    if (!hold.held) {
      DosPrintDollarText(sys, kPressKeyText);
      WaitForOneKey(sys);
    }
    BlankRow25(sys);
  }
  RestoreScreen(sys);
}

namespace {

void RunMenuEntry(System& sys, int item) {
  const auto& entry = sys.startup.dos_menu_items[static_cast<std::size_t>(item - 1)];
  const std::span<const std::uint8_t> text = ZeroEnded(entry.data(), entry.size());
  if (item == 1 || text.empty() || text.size() > kMenuTailLimit) {
    RunChild(sys, kChildKeepLine, EmptyTail());
    return;
  }
  RunChild(sys, kChildKeepLineWait, CommandLineTail(text));
}

bool StartsEdit(const ChoiceResults& r) {
  const std::uint8_t key = r.typed_key;
  if (r.by_hot_key != 0) return false;
  return key == kBs || key == kCursorLeft || key == kSub || key >= 0x20;
}

enum class EditEnd : std::uint8_t { kMenuEnds, kRun, kMoved };

// Edits entry `item` (2 to 5) in place, the key that started it first.
EditEnd EditEntry(System& sys, int item, std::uint8_t first_key) {
  auto& entry = sys.startup.dos_menu_items[static_cast<std::size_t>(item - 1)];
  const WindowRecord& w = sys.dialog.window;
  const int row = w.top + w.item_offset + item - 1;  // from 0: the item's row
  FillRect(sys, row, row, w.left, w.right - 2, FillMode::kAttributes,
           ColourAttribute(sys, kEditRowColour));
  SetColourNumber(sys, kEditTextColour, 1);
  SetCursor(sys, row, w.left);
  LineInputSettings settings;
  settings.mode = LineInputMode::kGivenThenEdit;
  settings.given_key = first_key;
  settings.ending_keys = {kEsc, kCursorUp, kCursorDown, 0};
  std::array<std::uint8_t, kMenuEditField> text{};
  std::copy_n(entry.begin(), text.size() - 1, text.begin());
  const LineInputResult result =
      LineInput(sys, settings, text.data(), 0, kMenuEditField, true, false);
  std::fill(entry.begin(), entry.end(), std::uint8_t{0});
  std::copy_n(text.begin(), std::min<std::size_t>(result.length, entry.size() - 1), entry.begin());
  WindowRecord& wr = sys.dialog.window;
  switch (result.last_key) {
    case kCr:
      return EditEnd::kRun;
    case kCursorUp:
      wr.current_item = static_cast<std::uint8_t>(item == wr.first_item ? wr.last_item : item - 1);
      return EditEnd::kMoved;
    case kCursorDown:
      wr.current_item = static_cast<std::uint8_t>(item == wr.last_item ? wr.first_item : item + 1);
      return EditEnd::kMoved;
    default:
      return EditEnd::kMenuEnds;
  }
}

}  // namespace

void DosMenu(System& sys) {
  SaveScreen(sys);
  SetWindow(sys, kDosShape, kDosFrameColour, " DOS");
  SetChoiceItems(
      sys, ChoiceItems{.items = reinterpret_cast<const char*>(sys.startup.dos_menu_items[0].data()),
                       .stride = kDosMenuEntrySize,
                       .count = kDosMenuItems});
  for (;;) {
    ResetChoice(sys);
    if (ChoiceList(sys) == kEsc) return;
    const ChoiceResults& r = sys.dialog.results;
    const int item = r.highlighted;
    sys.dialog.window.current_item = r.highlighted;
    if (r.chosen_by_enter != 0) {
      RunMenuEntry(sys, item);
      return;
    }
    if (item == 1 || !StartsEdit(r)) continue;
    switch (EditEntry(sys, item, r.typed_key)) {
      case EditEnd::kMenuEnds:
        return;
      case EditEnd::kRun:
        RunMenuEntry(sys, item);
        return;
      case EditEnd::kMoved:
        break;
    }
  }
}

}  // namespace kvt
