// libFuzzer target: YMODEM block 0 of arbitrary bytes through the header
// parser and, when the header is complete, its date through the time
// conversion.
#include <cstdio>
#include <cstdlib>

#include "fuzz/header_block_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (const char* problem = kvt::fuzz::RunHeaderBlockInput(data, size)) {
    std::fprintf(stderr, "header block: %s\n", problem);
    std::abort();
  }
  return 0;
}
