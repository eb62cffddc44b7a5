#include "script/window_commands.h"

#include <algorithm>
#include <array>

#include "console/screen.h"
#include "script/handler_contract.h"
#include "script/operands.h"
#include "script/spelled_operand.h"
#include "system/system.h"
#include "tools/line_editor.h"
#include "widgets/dialogs.h"

namespace kvt {

namespace {

constexpr int kColourCount = 8;
constexpr int kLastRow = kScreenRows - 1;  // the terminal's rows end above the status row
constexpr int kLastColumn = kScreenColumns;

// WIND: the window counted from 1, and its frame and background colours.
struct TextWindow {
  std::uint8_t top = 0;
  std::uint8_t bottom = 0;
  std::uint8_t left = 0;
  std::uint8_t right = 0;
  std::uint8_t frame = 0;
  std::uint8_t background = 0;
};

constexpr int kWindowFields = 6;

std::optional<TextWindow> ParseTextWindow(System& sys) {
  const std::uint8_t* text = &sys.script.image.buffer[sys.script.parse_position];
  if (text[0] == 0) return std::nullopt;
  std::array<int, kWindowFields> values{};
  int at = 1;
  for (int i = 0; i < kWindowFields; ++i) {
    const std::optional<int> field = ReadShortField(text, at, i + 1 < kWindowFields ? ',' : 0);
    if (!field) return std::nullopt;
    values[i] = *field;
  }
  // A coordinate written as 0 counts as the first row or column.
  for (int i = 0; i < 4; ++i) values[i] = std::max(values[i], 1);
  values[1] = std::min(values[1], kLastRow);
  values[3] = std::min(values[3], kLastColumn);
  // The output engine writes inside the window: it keeps at least a cell.
  values[0] = std::min(values[0], values[1]);
  values[2] = std::min(values[2], values[3]);
  TextWindow w;
  w.top = static_cast<std::uint8_t>(values[0]);
  w.bottom = static_cast<std::uint8_t>(values[1]);
  w.left = static_cast<std::uint8_t>(values[2]);
  w.right = static_cast<std::uint8_t>(values[3]);
  w.frame = static_cast<std::uint8_t>(values[4]);
  w.background = static_cast<std::uint8_t>(values[5]);
  return w;
}

// Reverse video of the colour, as the menu windows draw their frames.
std::uint8_t ReverseAttribute(const System& sys, int colour) {
  return ColourAttribute(sys, static_cast<std::uint8_t>(colour * 32 | 0x05));
}

bool IsShownColour(int colour) {
  return colour >= 1 && colour < kColourCount;
}

// A window clear of the screen's edges has room for a frame around it.
bool HasRoomForFrame(const TextWindow& w) {
  return w.top >= 2 && w.bottom <= kLastRow - 1 && w.left >= 2 && w.right <= kLastColumn - 1;
}

void DrawFrameAround(System& sys, const WindowRect& r, std::uint8_t attribute) {
  const int top = r.top - 1, bottom = r.bottom + 1, left = r.left - 1, right = r.right + 1;
  for (int column = left; column <= right; ++column) {
    WriteCell(sys, top, column, ' ', attribute);
    WriteCell(sys, bottom, column, ' ', attribute);
  }
  for (int row = r.top; row <= r.bottom; ++row) {
    WriteCell(sys, row, left, ' ', attribute);
    WriteCell(sys, row, right, ' ', attribute);
  }
}

// The window becomes the current one and the terminal's default, so it
// outlives the program. An open line editor closes first.
Outcome RunWind(System& sys, const TextWindow& w) {
  CloseLineEditor(sys);
  const WindowRect rect{
      static_cast<std::uint8_t>(w.top - 1), static_cast<std::uint8_t>(w.bottom - 1),
      static_cast<std::uint8_t>(w.left - 1), static_cast<std::uint8_t>(w.right - 1)};
  sys.console.active_window = rect;
  sys.console.terminal_window = rect;
  if (HasRoomForFrame(w) && IsShownColour(w.frame)) {
    DrawFrameAround(sys, rect, ReverseAttribute(sys, w.frame));
  }
  if (IsShownColour(w.background)) {
    FillRect(sys, rect.top, rect.bottom, rect.left, rect.right, FillMode::kAttributes,
             ReverseAttribute(sys, w.background));
    SetCursor(sys, sys.console.cursor.row, sys.console.cursor.column);
  }
  return StepDone();
}

// WINDDSP: a box of three rows with a title.
struct Box {
  int title_length = 0;
  int row = 0;
  int column = 0;
  int width = 0;
  int frame = 0;
  int body = 0;
};

constexpr int kLongestTitle = 79;

// The title up to the first "-", then the five numbers, each ended by "-".
std::optional<Box> ReadBox(const std::uint8_t* text) {
  Box box;
  while (text[box.title_length] != '-') {
    if (text[box.title_length] == 0 || box.title_length == kLongestTitle) return std::nullopt;
    ++box.title_length;
  }
  std::array<int, 5> values{};
  int at = box.title_length + 1;
  for (int& value : values) {
    const std::optional<int> field = ReadShortField(text, at, '-');
    if (!field) return std::nullopt;
    value = *field;
  }
  box.row = values[0];
  box.column = values[1];
  box.width = values[2];
  box.frame = values[3];
  box.body = values[4];
  const bool fits = box.row >= 1 && box.row <= kLastRow - 2 && box.column >= 1 &&
                    box.column <= kLastColumn - 3 && box.width >= 1 &&
                    box.width <= kLastColumn - 3 && box.frame < kColourCount &&
                    box.body < kColourCount && box.title_length <= box.width + 3 &&
                    box.column + box.width + 2 <= kLastColumn;
  if (!fits) return std::nullopt;
  return box;
}

bool IsBox(const std::uint8_t* text) {
  return ReadBox(text).has_value();
}

Outcome RunWinddsp(System& sys, const SpelledOperand& source) {
  const std::uint8_t* text = SpelledText(sys, source);
  const std::optional<Box> box = ReadBox(text);
  if (!box) return StepFail();
  std::uint8_t* title = sys.script.text_work.data();
  std::copy_n(text, box->title_length, title);
  title[box->title_length] = 0;
  const WindowShape shape{static_cast<std::uint8_t>(box->row),
                          static_cast<std::uint8_t>(box->column),
                          static_cast<std::uint8_t>(box->row + 2),
                          static_cast<std::uint8_t>(box->column + box->width + 2)};
  SetWindow(sys, shape, static_cast<std::uint8_t>(box->frame * 10 + 2),
            reinterpret_cast<const char*>(title), static_cast<std::uint8_t>(box->body * 10));
  DrawWindow(sys);
  return StepDone();
}

}  // namespace

constinit const CommandHandler kWindHandler = MakeHandler<TextWindow, ParseTextWindow, RunWind>();
constinit const CommandHandler kWinddspHandler =
    MakeHandler<SpelledOperand, ParseSpelledOperand<IsBox>, RunWinddsp>();

}  // namespace kvt
