// The directory a fuzz target works in for the whole run: a new one under
// TMPDIR (or /tmp), its name starting with the prefix given.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace kvt::fuzz {

inline std::string ScratchDirectory(std::string_view prefix) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/";
  pattern.append(prefix);
  pattern += "-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  return pattern;
}

}  // namespace kvt::fuzz
