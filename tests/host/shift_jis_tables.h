// The CP932 table and the glyph table, built once per test run (each
// takes a few milliseconds of iconv calls).
#pragma once

#include "host/video/cell_glyphs.h"
#include "host/video/cp932_table.h"

namespace kvt::host::testing {

inline const Cp932Table& SharedCp932() {
  static const Cp932Table table;
  return table;
}

inline const CellGlyphs& SharedGlyphs() {
  static const CellGlyphs glyphs(SharedCp932());
  return glyphs;
}

}  // namespace kvt::host::testing
