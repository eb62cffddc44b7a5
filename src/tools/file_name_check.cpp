#include "tools/file_name_check.h"

#include "platform/strings.h"

namespace kvt {

namespace {

constexpr int kBaseMax = 8;
constexpr int kExtensionMax = 3;

bool IsTrailByte(std::uint8_t b) {
  return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

bool IsControlByte(std::uint8_t b) {
  return b < 0x20 || b == 0x7F;
}

}  // namespace

NameAnalysis AnalyseName(System& sys, const std::uint8_t* name, int maximum) {
  NameAnalysis a;
  int last_dot = -1;
  int i = 0;
  while (i < maximum && name[i] != 0) {
    const std::uint8_t b = name[i];
    if (IsLeadByte(sys, b)) {
      // A lead byte stands for the whole character only with its trail.
      if (i + 1 < maximum && IsTrailByte(name[i + 1])) {
        i += 2;
        continue;
      }
      a.malformed = true;
    }
    if (IsControlByte(b)) a.malformed = true;
    // "/" separates as "\" does, so a host path names its directories;
    // 2Fh is never a trail byte, so no character hides one.
    if (b == '\\' || b == '/' || b == ':') {
      a.file_part = i + 1;
      last_dot = -1;
    } else if (b == '.') {
      last_dot = i;
    } else if (b == '*' || b == '?') {
      a.has_wildcard = true;
    }
    ++i;
  }
  if (i >= maximum) a.malformed = true;
  a.length = i;
  a.file_part_length = a.length - a.file_part;
  a.has_dot = last_dot >= 0;
  a.extension_length = a.has_dot ? a.length - last_dot - 1 : 0;
  return a;
}

bool NameFitsDos(const NameAnalysis& name) {
  if (name.malformed) return false;
  if (name.length == 0) return true;
  // For "AB.TXT" this is 6 - 3 - 1 = 2; a name ending in a separator gives 0 and fails.
  const int base = name.file_part_length - name.extension_length - (name.has_dot ? 1 : 0);
  return base >= 1 && base <= kBaseMax && name.extension_length <= kExtensionMax;
}

}  // namespace kvt
