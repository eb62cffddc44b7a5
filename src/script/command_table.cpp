/*
 * Finds a command number by a linear scan of the keyword slots.
 */
#include "script/command_table.h"

namespace kvt {

int FindKeyword(const std::uint8_t* word, int length) {
  if (length <= 0 || length >= kKeywordSlotSize) return 0;
  for (int n = 0; n < kCommandCount; ++n) {
    const char* slot = command_table::kRows[n].keyword;
    int i = 0;
    while (i < length && static_cast<std::uint8_t>(slot[i]) == word[i]) ++i;
    // The slot must end here too, or IF would match IFM.
    if (i == length && slot[i] == '\0') return n + 1;
  }
  return 0;
}

}  // namespace kvt
