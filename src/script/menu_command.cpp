#include "script/menu_command.h"

#include <algorithm>
#include <array>

#include "console/screen.h"
#include "console/terminal_output.h"
#include "platform/file_slots.h"
#include "platform/slot_reader.h"
#include "script/handler_contract.h"
#include "script/operands.h"
#include "script/spelled_operand.h"
#include "system/system.h"
#include "widgets/dialogs.h"

namespace kvt {

namespace {

constexpr int kLongestName = 20;
constexpr int kColourCount = 8;
constexpr std::uint8_t kCtrlZ = 0x1A;
const std::uint8_t kTwoLineEnds[] = "\r\n\r\n";

// What the menu text asks for: the file, the menu line the title is on,
// and the menu's size, first highlight, colour and place.
struct Menu {
  std::array<std::uint8_t, kLongestName + 1> file{};
  std::uint16_t first_line = 1;
  std::uint8_t rows = 0;
  std::uint8_t current = 0;
  std::uint8_t colour = 0;
  std::uint8_t position = 0;
};

// The field before the first "-": the file name, ";" an ordinary byte of
// it, and the line number after a comma.
constexpr NameForm kMenuField{
    .end = '-', .register_allowed = false, .semicolon_in_name = true, .longest = kLongestName};

// The file name and, after a "," in its field, up to three digits giving
// the first line; then the four numbers. The name may be empty here: no
// file of that name opens.
std::optional<Menu> ReadMenu(const std::uint8_t* text) {
  Menu menu;
  const std::optional<int> name_field = MeasureName(text, kMenuField);
  if (!name_field || text[*name_field] != '-') return std::nullopt;
  int at = 0;
  while (at < *name_field && text[at] != ',') {
    menu.file[at] = text[at];
    ++at;
  }
  if (at < *name_field) {
    int digits = 0;
    int line = 0;
    while (++at < *name_field) {
      if (text[at] < '0' || text[at] > '9' || ++digits > 3) return std::nullopt;
      line = line * 10 + (text[at] - '0');
    }
    if (digits == 0) return std::nullopt;
    menu.first_line = static_cast<std::uint16_t>(std::max(line, 1));
  }
  ++at;
  std::array<int, 4> values{};
  for (int& value : values) {
    const std::optional<int> field = ReadShortField(text, at, '-');
    if (!field) return std::nullopt;
    value = *field;
  }
  const auto [rows, current, colour, position] = values;
  if (rows < 1 || rows > kMenuItemCount || current < 1 || current > rows ||
      colour >= kColourCount || position < 1 || position > 3) {
    return std::nullopt;
  }
  menu.rows = static_cast<std::uint8_t>(rows);
  menu.current = static_cast<std::uint8_t>(current);
  menu.colour = static_cast<std::uint8_t>(colour);
  menu.position = static_cast<std::uint8_t>(position);
  return menu;
}

bool IsMenu(const std::uint8_t* text) {
  return ReadMenu(text).has_value();
}

// Cuts the file into menu lines: a line ends at CR or when it is full (a
// CR right after a full line ends that same line, so a physical line of
// exactly the item width is one item, not one and an empty one); control
// bytes are dropped; Ctrl-Z or the end of the file ends it. The
// title goes into the file name record, the items into the menu buffer.
class MenuReader {
 public:
  MenuReader(System& sys, const Menu& menu) : sys_(sys), menu_(menu) {}

  // False on a read failure or a file that ends before the last item.
  bool Read() {
    SlotReader file(kSlotBacklog);
    for (;;) {
      const SlotByte next = file.Next(sys_);
      if (next.status == ReadStatus::kFailed) return false;
      if (next.status == ReadStatus::kEnd || next.byte == kCtrlZ) {
        return length_ > 0 && line_ == LastLine();
      }
      const std::uint8_t b = next.byte;
      if (b == '\r') {
        if (!ended_full_) EndLine();
        ended_full_ = false;
      } else if (b >= 0x20) {
        ended_full_ = false;
        Put(b);
        if (length_ == kMenuItemLength) {
          EndLine();
          ended_full_ = true;
        }
      }
      if (line_ > LastLine()) return true;
    }
  }

 private:
  int LastLine() const { return menu_.first_line + menu_.rows; }

  // The line's byte in its place, when the line is one the menu keeps.
  void Put(std::uint8_t b) {
    if (std::uint8_t* text = Place()) text[length_] = b;
    ++length_;
  }
  void EndLine() {
    if (std::uint8_t* text = Place()) text[length_] = 0;
    if (line_ == menu_.first_line) sys_.platform.current_file_name.length = length_;
    ++line_;
    length_ = 0;
  }
  std::uint8_t* Place() {
    if (line_ == menu_.first_line) return sys_.platform.current_file_name.name.data();
    if (line_ < menu_.first_line || line_ > LastLine()) return nullptr;
    const int item = line_ - menu_.first_line - 1;
    return sys_.script.menu_items.data() + static_cast<std::ptrdiff_t>(item) * kMenuItemStride;
  }

  System& sys_;
  const Menu& menu_;
  int line_ = 1;
  std::uint8_t length_ = 0;
  bool ended_full_ = false;  // the last line ended by filling up
};

bool LoadMenu(System& sys, const Menu& menu) {
  if (FileOpen(sys, kSlotBacklog, menu.file.data(), kOpenRead) != 0) return false;
  sys.script.menu_items.fill(0);
  const bool read = MenuReader(sys, menu).Read();
  FileClose(sys, kSlotBacklog);
  return read;
}

// Only CR on an item and ESC end the choice. Returns the item, 0 for ESC.
int Choose(System& sys, const Menu& menu) {
  constexpr std::array<std::uint8_t, 3> kLefts = {1, 24, 47};
  const std::uint8_t left = kLefts[menu.position - 1];
  const WindowShape shape{1, left, static_cast<std::uint8_t>(menu.rows + 2),
                          static_cast<std::uint8_t>(left + kMenuItemLength + 1)};
  SetWindow(sys, shape, static_cast<std::uint8_t>(menu.colour * 10 + 2),
            reinterpret_cast<const char*>(sys.platform.current_file_name.name.data()));
  SetChoiceItems(sys, {.items = reinterpret_cast<const char*>(sys.script.menu_items.data()),
                       .stride = kMenuItemStride,
                       .count = menu.rows,
                       .current = menu.current});
  ResetChoice(sys);
  for (;;) {
    if (ChoiceList(sys) == kEsc) return 0;
    const ChoiceResults& r = sys.dialog.results;
    if (r.chosen_by_enter) return r.highlighted;
    sys.dialog.window.current_item = r.highlighted;
  }
}

Outcome RunKvmenu(System& sys, const SpelledOperand& source) {
  const std::optional<Menu> menu = ReadMenu(SpelledText(sys, source));
  if (!menu) return StepFail();
  const bool was_hidden = sys.console.cursor_hidden;
  HideCursor(sys);
  const auto restore_cursor = [&sys, was_hidden] {
    if (!was_hidden) ShowCursor(sys);
  };
  if (!LoadMenu(sys, *menu)) {
    restore_cursor();
    return StepFail();
  }
  const int item = Choose(sys, *menu);
  PrintString(sys, kTwoLineEnds);
  restore_cursor();
  const int below = item == 0 ? menu->rows + 1 : item;
  return JumpTo(sys.script.program_counter + below);
}

}  // namespace

constinit const CommandHandler kKvmenuHandler =
    MakeHandler<SpelledOperand, ParseSpelledOperand<IsMenu>, RunKvmenu>();

}  // namespace kvt
