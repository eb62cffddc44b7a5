#include "tools/backlog.h"

namespace kvt {

// Stand-ins until the store is built: nothing is kept, so there is nothing
// to save and nothing is read.

bool BacklogSave(System&, const std::uint8_t*) {
  return false;
}

void BacklogLoad(System&) {}

}  // namespace kvt
