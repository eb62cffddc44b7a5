// The parser of the settings file "KVTI": a state machine over the file's
// bytes. Outside a value, "*" and a key letter form a key wherever they
// stand; a key with a value takes it from the next line. Effects on
// settings kept outside the start-up record go through KvtiTarget.
#pragma once

#include <array>
#include <cstdint>

#include "system/startup_settings.h"

namespace kvt {

class KvtiTarget {
 public:
  virtual ~KvtiTarget() = default;
  virtual StartupSettings& Settings() = 0;
  // "*R": a zero-terminated settings string; applied only when well-formed.
  virtual void ApplySettingsString(const std::uint8_t* text) = 0;
  // "*H": the pause after each UART register write.
  virtual void SetUartWriteDelay(std::uint8_t value) = 0;
  virtual void SetLfAfterReceivedCr() = 0;  // "*J"
  virtual void SetLfAfterSentCr() = 0;      // "*K"
};

class KvtiParser {
 public:
  enum class State : std::uint8_t {
    kText,     // 0: looking for "*"
    kKey,      // 1: the key letter
    kKeyLine,  // 2: the rest of the key line, up to its LF
    kValue,    // 3: the value line
  };

  explicit KvtiParser(KvtiTarget& target) : target_(target) {}

  // Before each file.
  void Reset();
  void Feed(std::uint8_t byte);
  // End of file: a value still open ends as if its line had ended, so a
  // last line without CR LF is not left without its terminator.
  void Finish();

  State state() const { return state_; }

 private:
  // Where the current value's characters go, and how many it may hold.
  std::uint8_t* ValueBuffer();
  int ValueLimit() const;
  void StoreValueByte(std::uint8_t byte);
  void EndValue();

  KvtiTarget& target_;
  State state_ = State::kText;
  std::uint8_t key_ = 0;
  int stored_ = 0;
  int entry_ = 1;                                 // "*E": DOS menu entry 1 to 4 (items 2 to 5)
  bool escaped_ = false;                          // "*I": the next byte is taken as it is
  std::array<std::uint8_t, 20> settings_text_{};  // "*R"
  std::array<std::uint8_t, 6> ignored_text_{};    // "*I"
};

}  // namespace kvt
