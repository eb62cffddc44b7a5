// What a key file asks for, in order, kept compact: a key file of some
// megabytes is mostly single keys, so each event is packed into 16-bit
// words rather than held as a record of its own. A single key is one word;
// a marker word introduces the rest:
//
//   key                       one key (any value but the marker)
//   marker, kPair, lead, trail   the two keys of a double-byte character
//   marker, kWait, ms low, ms high
//   marker, kWaitFor, offset low, offset high, length low, length high
//                             the text lies in the text store at offset
//   marker, kMarkerKey        the one key whose value is the marker itself
//
// Events are read back by position: At gives the event at a position and
// the position after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/clock/clock.h"
#include "host/keyboard/bios_keys.h"

namespace kvt::host {

struct KeyEvent {
  enum class Kind : std::uint8_t { kKeys, kWait, kWaitFor };
  Kind kind = Kind::kKeys;
  bios::KeyStroke keys;   // kKeys
  Nanos wait = 0;         // kWait
  std::string_view text;  // kWaitFor, UTF-8, inside the script that gave it
  bool operator==(const KeyEvent&) const = default;
};

class KeyScript {
 public:
  void AddKeys(const bios::KeyStroke& stroke);
  void AddWait(std::uint32_t ms);
  void AddWaitFor(std::string_view text);
  // Room for about this many words, so that a script built from a text of
  // known size grows without copies.
  void Reserve(std::size_t words) { words_.reserve(words); }
  // Gives back what growing left unused.
  void Trim();
  void Clear();

  bool empty() const { return words_.empty(); }
  // The position after the last event.
  std::size_t end() const { return words_.size(); }
  // The event at the position (which must be before end()); *next becomes
  // the position of the one after it.
  KeyEvent At(std::size_t position, std::size_t* next) const;
  // Every event, for tests and tools.
  std::vector<KeyEvent> Events() const;
  // Bytes held.
  std::size_t memory() const {
    return words_.capacity() * sizeof(std::uint16_t) + texts_.capacity();
  }

 private:
  enum Tag : std::uint16_t { kMarkerKey = 0, kPair = 1, kWait = 2, kWaitFor = 3 };
  // No key the keyboard gives is 0 (Ctrl-@ is 0300h), so the marker is
  // 0; a 0 key would still be kept, as marker and kMarkerKey.
  static constexpr std::uint16_t kMarker = 0;

  void AddNumber(std::uint32_t value);
  std::uint32_t Number(std::size_t at) const;

  std::vector<std::uint16_t> words_;
  std::string texts_;
};

}  // namespace kvt::host
