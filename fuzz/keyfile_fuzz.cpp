// libFuzzer target: the key file parser on arbitrary bytes.
#include <cstdio>
#include <cstdlib>

#include "fuzz/keyfile_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (const char* problem = kvt::fuzz::RunKeyFileInput(data, size)) {
    std::fprintf(stderr, "key file: %s\n", problem);
    std::abort();
  }
  return 0;
}
