/*
 * Writes video memory out as text row by row: the cells are copied, ConvertRow finds their glyphs,
 * and EndLine trims and closes the line.
 */
#include "host/video/headless_screen.h"

#include <array>

#include "host/video/status_text.h"

namespace kvt::host {

namespace {

// Ends the line begun at start: trailing blanks trimmed, a line feed.
void EndLine(std::string& out, std::size_t start) {
  // The search covers all of out, so on a blank row it stops at the previous line feed, before
  // start, or finds nothing if this is the first row; both cases cut back to start.
  std::size_t end = out.find_last_not_of(' ');
  out.resize(end == std::string::npos || end < start ? start : end + 1);
  out.push_back('\n');
}

}  // namespace

std::string DumpScreen(const VideoMemory& video, const CellGlyphs& glyphs,
                       std::string_view notice) {
  std::string out;
  out.reserve(std::size_t{VideoMemory::kRows} * (VideoMemory::kColumns * 3 + 1));
  std::array<Cell, VideoMemory::kColumns> row{};
  RowGlyphs line;
  const int rows = notice.empty() ? VideoMemory::kRows : VideoMemory::kRows - 1;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < VideoMemory::kColumns; ++c) row[c] = video.At(r, c);
    glyphs.ConvertRow(row.data(), video.ForeignRow(r), line);
    std::size_t start = out.size();
    for (const Glyph* g : line.at) {
      // The second cell of a pair adds nothing, as its glyph is already written.
      if (g == nullptr) continue;
      out.append(g->utf8.data(), g->size);
      if (g->cells > g->width) out.push_back(' ');
    }
    EndLine(out, start);
  }
  if (!notice.empty()) {
    std::size_t start = out.size();
    AppendFitted(out, notice, VideoMemory::kColumns, false);
    EndLine(out, start);
  }
  return out;
}

}  // namespace kvt::host
