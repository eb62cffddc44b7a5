// The keyboard BIOS (int 16h) as the system sees it: keys as (scan code,
// character) pairs, 16 bits with the scan code high. A double-byte character
// is queued as two keys back to back (lead, then trail), so the second is
// there as soon as the first is read. A character the user types that
// Shift-JIS lacks comes as kForeignKey, its code point there to ask for.
#pragma once

#include <cstdint>
#include <optional>

namespace kvt::host {

class KeyboardBios {
 public:
  // A scan code no key of the PC has, with character 0: a typed character
  // without a Shift-JIS code. Readers other than the terminal loop drop it.
  static constexpr std::uint16_t kForeignKey = 0xFF00;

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
  // The character of the kForeignKey ReadKey gave last; 0 after any other
  // key. Keyboards that never give kForeignKey keep the default.
  virtual char32_t ForeignCharacter() const { return 0; }
};

}  // namespace kvt::host
