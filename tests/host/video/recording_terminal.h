// Stands in for the user's terminal in the renderer's tests: keeps what was
// written, and lays it out as a terminal would (cursor addressing, erase
// display, text), so a test reads what each row shows.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/video/terminal_io.h"

namespace kvt::host::testing {

struct RecordingTerminal : TerminalIo {
  std::string written;
  TerminalSize size{25, 80};
  bool resized = false;
  int suspends = 0, resumes = 0;
  TerminalStrings strings_;

  void Write(const char* data, std::size_t n) override { written.append(data, n); }
  TerminalSize Size() override { return size; }
  const TerminalStrings& strings() const override { return strings_; }
  bool RedrawDue() override { return std::exchange(resized, false); }
  void Suspend() override { ++suspends; }
  void Resume() override { ++resumes; }
  std::string Take() { return std::exchange(written, {}); }
  void Resize(int rows, int columns) {
    size = TerminalSize{rows, columns};
    resized = true;
  }
};

// The rows a terminal of the given size shows after the bytes it was sent:
// one string per cell (UTF-8 of the character there, "" for the column a
// wide glyph covers). It follows cursor addressing, erasing the display and
// the rest of a line, and text; SGR and private modes are ignored.
class TerminalModel {
 public:
  TerminalModel(int rows, int columns) : columns_(columns) { Clear(rows); }

  void Feed(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        std::size_t end = i + 2;
        while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7E)) ++end;
        Control(bytes.substr(i + 2, end - i - 2), end < bytes.size() ? bytes[end] : 0);
        i = end + 1;
        continue;
      }
      auto b = static_cast<unsigned char>(bytes[i]);
      std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      Print(bytes.substr(i, n), n == 3 && b >= 0xE3 ? 2 : 1);
      i += n;
    }
  }
  // A row's text, trailing blanks trimmed.
  std::string Row(int row) const {
    std::string s;
    for (const std::string& cell : cells_[static_cast<std::size_t>(row)]) s += cell;
    std::size_t end = s.find_last_not_of(' ');
    return end == std::string::npos ? "" : s.substr(0, end + 1);
  }
  int rows() const { return static_cast<int>(cells_.size()); }

 private:
  void Clear(int rows) {
    cells_.assign(static_cast<std::size_t>(rows),
                  std::vector<std::string>(static_cast<std::size_t>(columns_), " "));
  }
  void Control(const std::string& params, char final) {
    if (final == 'H') {
      std::size_t semicolon = params.find(';');
      row_ = params.empty() ? 0 : std::stoi(params.substr(0, semicolon)) - 1;
      column_ = semicolon == std::string::npos ? 0 : std::stoi(params.substr(semicolon + 1)) - 1;
    } else if (final == 'J' && params == "2") {
      Clear(rows());
    } else if (final == 'K' && params.empty() && row_ >= 0 && row_ < rows()) {
      auto& line = cells_[static_cast<std::size_t>(row_)];
      for (int c = column_; c < columns_; ++c) line[static_cast<std::size_t>(c)] = " ";
    }
  }
  // Three-byte UTF-8 from U+3000 on is taken as wide, as the renderer's
  // kanji are; the half-width forms (U+FF61 on) are narrow.
  void Print(const std::string& glyph, int width) {
    if (glyph >= "\xEF\xBD\xA1" && glyph <= "\xEF\xBF\xAF") width = 1;
    if (row_ < 0 || row_ >= rows() || column_ + width > columns_) return;
    auto& line = cells_[static_cast<std::size_t>(row_)];
    line[static_cast<std::size_t>(column_)] = glyph;
    if (width == 2) line[static_cast<std::size_t>(column_ + 1)] = "";
    column_ += width;
  }

  int columns_;
  int row_ = 0;
  int column_ = 0;
  std::vector<std::vector<std::string>> cells_;
};

}  // namespace kvt::host::testing
