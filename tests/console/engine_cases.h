// Table-driven cases for the terminal output engine: bytes fed into a fresh
// console, then the cells, attributes, cursor and flags they must leave.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "console/console_fixture.h"

namespace kvt::testing {

// Expected cells: text from (row, column) on, and the attribute of each of
// those cells unless attr is -1.
struct Cells {
  int row;
  int column;
  std::string text;
  int attr = -1;
};

struct EngineCase {
  const char* name;
  std::function<void(ConsoleBench&)> setup = nullptr;  // may be empty
  std::string input;
  std::vector<Cells> cells = {};
  int cursor_row;  // where the cursor is afterwards
  int cursor_column;
  bool pending_wrap = false;
  int kanji_mode = 0;
  int attribute = 0x0F;  // CurrentAttribute afterwards
};

std::string Repeat(char c, int n);
void Window(ConsoleBench& b, int top, int bottom, int left, int right);
void At(ConsoleBench& b, int row, int column);
void RunCases(const std::vector<EngineCase>& cases);

}  // namespace kvt::testing
