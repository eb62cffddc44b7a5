// libFuzzer target: TerminalOutput and PrintCounted on arbitrary bytes.
#include <cstdio>
#include <cstdlib>

#include "fuzz/terminal_output_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (const char* problem = kvt::fuzz::RunTerminalOutputInput(data, size)) {
    std::fprintf(stderr, "terminal output: %s\n", problem);
    std::abort();
  }
  return 0;
}
