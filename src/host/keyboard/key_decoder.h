// Turns what a terminal sends for the keys into BIOS keys. Fed one byte at
// a time with the time it arrived: xterm and its relatives send the
// function and cursor keys as escape sequences (CSI "ESC [" and SS3 "ESC O"
// forms, rxvt's and the Linux console's variants), Alt as an ESC before the
// key, and text as UTF-8, which becomes Shift-JIS. An ESC that no other
// byte follows within kEscapeTimeout is the Esc key itself.
#pragma once

#include <cstdint>

#include "host/clock/clock.h"
#include "host/keyboard/bios_keys.h"
#include "host/video/cp932_table.h"

namespace kvt::host {

class KeySink {
 public:
  virtual ~KeySink() = default;
  // A key, or the two keys of a double-byte character.
  virtual void Emit(const bios::KeyStroke& stroke) = 0;
  // Bytes that are not UTF-8: the user hears a beep and nothing is typed.
  virtual void Unmappable() = 0;
  // A character without a Shift-JIS code. A sink with no way to pass it on
  // takes it as Unmappable.
  virtual void Foreign(char32_t c) {
    static_cast<void>(c);
    Unmappable();
  }
};

class KeyDecoder {
 public:
  static constexpr Nanos kEscapeTimeout = 50 * kMilli;

  KeyDecoder(const Cp932Table& table, KeySink& sink) : table_(table), sink_(sink) {}

  void Feed(std::uint8_t byte, Nanos now);
  // Ends what has waited too long: a lone ESC becomes the Esc key, an
  // unfinished sequence is dropped.
  void Tick(Nanos now);
  // When Tick has something to do; kNoDeadline when nothing is waiting.
  Nanos deadline() const { return Timed() ? deadline_ : kNoDeadline; }

 private:
  enum class State : std::uint8_t {
    kGround,
    kEscape,         // ESC seen
    kCsi,            // ESC [ and parameters
    kLinuxFunction,  // ESC [ [ (F1-F5 of the Linux console)
    kSs3,            // ESC O
    kUtf8,           // inside a multi-byte UTF-8 character
  };
  static constexpr int kMaxParameters = 4;

  // The escape states wait for their next byte only so long; the bytes of
  // one UTF-8 character always come together, so that state has no limit.
  bool Timed() const { return state_ != State::kGround && state_ != State::kUtf8; }
  void Ground(std::uint8_t byte, Nanos now);
  void Escape(std::uint8_t byte, Nanos now);
  void Csi(std::uint8_t byte, Nanos now);
  void LinuxFunction(std::uint8_t byte);
  void Ss3(std::uint8_t byte, Nanos now);
  void Utf8(std::uint8_t byte, Nanos now);
  void Expire();
  void CsiFinal(std::uint8_t final_byte);
  void Ss3Final(std::uint8_t final_byte);
  void StartSequence(State state, Nanos now);
  void Emit(std::uint16_t key) { sink_.Emit(bios::Stroke(key)); }

  const Cp932Table& table_;
  KeySink& sink_;
  State state_ = State::kGround;
  Nanos deadline_ = kNoDeadline;
  // CSI and SS3 collection, fixed size: more parameters than fit are
  // ignored, larger values clamp.
  std::uint16_t parameters_[kMaxParameters] = {};
  std::uint8_t parameter_count_ = 0;
  bool private_marker_ = false;
  bool intermediate_ = false;
  // UTF-8 collection.
  char32_t code_point_ = 0;
  std::uint8_t utf8_left_ = 0;
  std::uint8_t utf8_length_ = 0;
};

}  // namespace kvt::host
