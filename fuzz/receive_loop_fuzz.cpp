// libFuzzer target: the binary download, every protocol, fed arbitrary
// bytes from the line.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/receive_loop_entry.h"
#include "fuzz/scratch_directory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string top = kvt::fuzz::ScratchDirectory("kvt-fuzz");
  if (const char* problem = kvt::fuzz::RunReceiveLoopInput(data, size, top)) {
    std::fprintf(stderr, "receive loop: %s\n", problem);
    std::abort();
  }
  return 0;
}
