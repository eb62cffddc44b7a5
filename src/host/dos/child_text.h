// The text of a child program made fit for the terminal window, which
// takes Shift-JIS and ends lines with CR LF: UTF-8 characters that
// Shift-JIS has become their Shift-JIS bytes, a line feed without its
// carriage return gets one. Everything else (characters Shift-JIS lacks,
// bytes that are not UTF-8) passes as it came. Fed in pieces as they come
// off a pipe: a character cut between two pieces is put together, and a CR
// at the end of one piece still pairs with an LF at the start of the next.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "host/video/cp932_table.h"

namespace kvt::host {

class ChildText {
 public:
  explicit ChildText(const Cp932Table& table) : table_(table) {}

  // Room the output of a piece of the given size needs.
  static constexpr std::size_t OutputSize(std::size_t input) { return 2 * input + kMaxSequence; }

  // Converts a piece into out, which holds at least OutputSize(in.size())
  // bytes, and returns how many it wrote. A character cut at the end of the
  // piece waits for the next one.
  std::size_t Convert(std::span<const std::uint8_t> in, std::span<std::uint8_t> out);
  // The bytes of a character the text ended in the middle of, as they came;
  // none when it ended whole.
  std::size_t Finish(std::span<std::uint8_t> out);

 private:
  static constexpr std::size_t kMaxSequence = 4;

  // Writes the bytes held so far as they came, and forgets them.
  void PassHeld(std::span<std::uint8_t> out, std::size_t& used);
  // Writes one whole character.
  void PutCharacter(char32_t c, std::span<std::uint8_t> out, std::size_t& used);

  const Cp932Table& table_;
  std::array<std::uint8_t, kMaxSequence> held_{};
  std::size_t held_size_ = 0;
  std::size_t needed_ = 0;  // bytes of the held character still to come
  char32_t partial_ = 0;
  std::uint8_t low_ = 0x80;  // the range the next continuation byte must lie in
  std::uint8_t high_ = 0xBF;
  bool after_cr_ = false;
};

}  // namespace kvt::host
