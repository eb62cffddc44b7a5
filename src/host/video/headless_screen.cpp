#include "host/video/headless_screen.h"

#include <array>

namespace kvt::host {

std::string DumpScreen(const VideoMemory& video, const CellGlyphs& glyphs) {
  std::string out;
  out.reserve(std::size_t{VideoMemory::kRows} * (VideoMemory::kColumns * 3 + 1));
  std::array<Cell, VideoMemory::kColumns> row{};
  RowGlyphs line;
  for (int r = 0; r < VideoMemory::kRows; ++r) {
    for (int c = 0; c < VideoMemory::kColumns; ++c) row[c] = video.At(r, c);
    glyphs.ConvertRow(row.data(), line);
    std::size_t start = out.size();
    for (const Glyph* g : line.at) {
      if (g == nullptr) continue;
      out.append(g->utf8.data(), g->size);
      if (g->cells > g->width) out.push_back(' ');
    }
    std::size_t end = out.find_last_not_of(' ');
    out.resize(end == std::string::npos || end < start ? start : end + 1);
    out.push_back('\n');
  }
  return out;
}

}  // namespace kvt::host
