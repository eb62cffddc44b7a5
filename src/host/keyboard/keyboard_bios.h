// The keyboard BIOS (int 16h) as the system sees it: keys as (scan code,
// character) pairs, 16 bits with the scan code high. A double-byte character
// is queued as two keys back to back (lead, then trail), so the second is
// there as soon as the first is read.
#pragma once

#include <cstdint>
#include <optional>

namespace kvt::host {

class KeyboardBios {
 public:
  virtual ~KeyboardBios() = default;
  // Function 01h: the next key without taking it, or nothing. A poll of the
  // keyboard, so a safe point.
  virtual std::optional<std::uint16_t> PeekKey() = 0;
  // Function 01h for a caller that only asks whether a key is there: the
  // terminal loop asks every turn.
  virtual bool KeyWaiting() { return PeekKey().has_value(); }
  // Function 00h: takes the next key, waiting (in the machine's idle wait)
  // until there is one.
  virtual std::uint16_t ReadKey() = 0;
};

}  // namespace kvt::host
