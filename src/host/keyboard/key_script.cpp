/*
 * Packs events into one run of 16-bit words and decodes them again by position. The Add methods
 * append, and At reads the same layouts back, so a change to one side needs the matching change in
 * the other. The words of a wait for text hold only numbers that point into a second store, so the
 * two stores are filled and cleared together.
 */
#include "host/keyboard/key_script.h"

namespace kvt::host {

// Low half first, as Number expects: 70000 is stored as 4464, then 1.
void KeyScript::AddNumber(std::uint32_t value) {
  words_.push_back(static_cast<std::uint16_t>(value & 0xFFFF));
  words_.push_back(static_cast<std::uint16_t>(value >> 16));
}

std::uint32_t KeyScript::Number(std::size_t at) const {
  return static_cast<std::uint32_t>(words_[at]) | static_cast<std::uint32_t>(words_[at + 1]) << 16;
}

// A stroke with a count of 0 adds nothing.
void KeyScript::AddKeys(const bios::KeyStroke& stroke) {
  if (stroke.count == 2) {
    words_.insert(words_.end(), {kMarker, kPair, stroke.keys[0], stroke.keys[1]});
  } else if (stroke.count == 1 && stroke.keys[0] == kMarker) {
    words_.insert(words_.end(), {kMarker, kMarkerKey});
  } else if (stroke.count == 1) {
    words_.push_back(stroke.keys[0]);
  }
}

void KeyScript::AddWait(std::uint32_t ms) {
  words_.insert(words_.end(), {kMarker, kWait});
  AddNumber(ms);
}

void KeyScript::AddWaitFor(std::string_view text) {
  words_.insert(words_.end(), {kMarker, kWaitFor});
  // The offset is the store's size before the append; taken afterwards, it would point past the
  // text.
  AddNumber(static_cast<std::uint32_t>(texts_.size()));
  AddNumber(static_cast<std::uint32_t>(text.size()));
  texts_.append(text);
}

void KeyScript::Trim() {
  words_.shrink_to_fit();
  texts_.shrink_to_fit();
}

void KeyScript::Clear() {
  words_.clear();
  texts_.clear();
  // Clearing leaves the capacity in place, and memory() counts capacity.
  Trim();
}

KeyEvent KeyScript::At(std::size_t position, std::size_t* next) const {
  KeyEvent e;
  const std::uint16_t word = words_[position];
  if (word != kMarker) {
    e.keys = bios::Stroke(word);
    *next = position + 1;
    return e;
  }
  switch (words_[position + 1]) {
    case kPair:
      e.keys = bios::KeyStroke{{words_[position + 2], words_[position + 3]}, 2};
      *next = position + 4;
      break;
    case kWait:
      e.kind = KeyEvent::Kind::kWait;
      e.wait = static_cast<Nanos>(Number(position + 2)) * kMilli;
      *next = position + 4;
      break;
    case kWaitFor:
      e.kind = KeyEvent::Kind::kWaitFor;
      // The view points into texts_, so adding another text or clearing the script can leave it
      // dangling.
      e.text = std::string_view(texts_).substr(Number(position + 2), Number(position + 4));
      *next = position + 6;
      break;
    default:  // kMarkerKey
      e.keys = bios::Stroke(kMarker);
      *next = position + 2;
      break;
  }
  return e;
}

std::vector<KeyEvent> KeyScript::Events() const {
  std::vector<KeyEvent> events;
  // At takes the position by value, so the same variable can safely receive the next one.
  for (std::size_t at = 0; at < end();) events.push_back(At(at, &at));
  return events;
}

}  // namespace kvt::host
