#include "platform/strings.h"

#include <cstring>
#include <span>

#include "system/system.h"

namespace kvt {

bool IsLeadByte(System& sys, std::uint8_t byte) {
  std::span<const std::uint8_t> table = sys.host.dos.LeadByteTable();
  // Pairs are in ascending order, so the walk can stop at the first range
  // that begins above the byte.
  for (std::size_t i = 0; i + 1 < table.size(); i += 2) {
    std::uint8_t first = table[i];
    std::uint8_t last = table[i + 1];
    if (first == 0 && last == 0) break;
    if (byte < first) return false;
    if (byte <= last) return true;
  }
  return false;
}

ByteKind ByteClass(System& sys, const std::uint8_t* text, int n) {
  int position = 0;
  while (position < n) {
    int width = IsLeadByte(sys, text[position]) ? 2 : 1;
    if (position + width > n) return ByteKind::kTrail;  // n is the second byte of this pair
    position += width;
  }
  return IsLeadByte(sys, text[n]) ? ByteKind::kLead : ByteKind::kSingle;
}

int StringsEqual(const std::uint8_t* a, const std::uint8_t* b) {
  for (int i = 0;; ++i) {
    if (a[i] != b[i]) return 1;
    if (a[i] == 0) return 0;
  }
}

SubstringMatch FindSubstring(const std::uint8_t* pattern, const std::uint8_t* text) {
  SubstringMatch match;
  if (pattern[0] == 0) {
    // An empty pattern matches only an empty text.
    if (text[0] == 0) match.result = 0;
    return match;
  }
  for (int start = 0; text[start] != 0; ++start) {
    int length = 0;
    while (pattern[length] != 0 && text[start + length] == pattern[length]) ++length;
    if (pattern[length] == 0) {
      match.result = 0;
      match.start = start;
      match.end = start + length;
      return match;
    }
    // The text ran out inside the pattern: no later start can match either.
    if (text[start + length] == 0) break;
  }
  return match;
}

CopyResult CopyUntil(const std::uint8_t* source, std::uint8_t* destination, std::uint8_t terminator,
                     int maximum) {
  CopyResult copy;
  copy.result = 1;
  while (copy.count < maximum) {
    std::uint8_t byte = source[copy.count];
    destination[copy.count] = byte;
    ++copy.count;
    if (byte == terminator) {
      copy.result = 0;
      break;
    }
  }
  return copy;
}

CopyResult CopyAcross(const std::uint8_t* source, std::uint8_t* destination,
                      std::uint8_t terminator, int maximum, CopyDirection /*direction*/) {
  // The backlog area and the main data area share one address space here,
  // so the direction only documents which way the caller moves text.
  return CopyUntil(source, destination, terminator, maximum);
}

void CopyBytes(const std::uint8_t* source, std::uint8_t* destination, int count) {
  if (count <= 0) return;
  std::memmove(destination, source, static_cast<std::size_t>(count));
}

void ShiftBytes(std::uint8_t* position, int count, int distance, ShiftDirection direction) {
  if (count <= 0) return;
  auto size = static_cast<std::size_t>(count);
  // Copying from the far end of the run first is what makes the move safe
  // when source and destination overlap; memmove gives the same result.
  if (direction == ShiftDirection::kUp) {
    std::uint8_t* first = position - (count - 1);
    std::memmove(first + distance, first, size);
  } else {
    std::memmove(position - distance, position, size);
  }
}

CopyResult ReplaceByte(std::uint8_t* text, std::uint8_t old_byte, std::uint8_t new_byte,
                       std::uint8_t terminator, int maximum) {
  CopyResult replaced;
  replaced.result = 1;
  for (int i = 0; i < maximum; ++i) {
    if (text[i] == terminator) {
      replaced.result = 0;
      break;
    }
    if (text[i] == old_byte) {
      text[i] = new_byte;
      ++replaced.count;
    }
  }
  return replaced;
}

FindResult FindByte(const std::uint8_t* text, std::uint8_t byte, int maximum) {
  FindResult found;
  for (int i = 0; i < maximum; ++i) {
    if (text[i] == byte) {
      found.result = 0;
      found.index = i;
      break;
    }
  }
  return found;
}

}  // namespace kvt
