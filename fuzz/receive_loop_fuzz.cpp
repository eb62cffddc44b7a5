// libFuzzer target: the binary download, every protocol, fed arbitrary
// bytes from the line.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/receive_loop_entry.h"

namespace {

std::string ScratchDirectory() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/kvt-fuzz-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  return pattern;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string top = ScratchDirectory();
  if (const char* problem = kvt::fuzz::RunReceiveLoopInput(data, size, top)) {
    std::fprintf(stderr, "receive loop: %s\n", problem);
    std::abort();
  }
  return 0;
}
