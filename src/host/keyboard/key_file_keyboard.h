// The keyboard BIOS in headless mode: keys come from a parsed key file,
// from the start of the run on. A key is offered when the system next
// polls the keyboard and the one before it was taken (a double-byte
// character offers both of its keys at once); <WAIT> holds the keys back
// until a deadline on the machine clock, <WAITFOR> until the text is on the
// screen. When the file is used up, a key wait waits.
//
// <WAITFOR> looks at the screen as a renderer would draw it: only after
// video memory changed, and at most once per frame interval, so a flood
// of received text costs one screen conversion per frame, not one per
// byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/keyboard/key_file_parser.h"
#include "host/keyboard/key_queue.h"
#include "host/keyboard/keyboard_bios.h"
#include "host/machine/machine.h"
#include "host/video/cell_glyphs.h"
#include "host/video/video_memory.h"

namespace kvt::host {

class KeyFileKeyboard final : public KeyboardBios, public Device {
 public:
  // The renderer's frame interval.
  static constexpr Nanos kScreenLookInterval = 15 * kMilli;

  KeyFileKeyboard(KeyScript script, Machine& machine, const VideoMemory& video,
                  const CellGlyphs& glyphs);

  std::optional<std::uint16_t> PeekKey() override;
  std::uint16_t ReadKey() override;

  void Poll(Nanos now) override;
  void AddWaits(WaitSet& set) override;

  // Every key of the file was taken.
  bool finished() const { return next_ == script_.end() && queue_.empty(); }
  // Screen conversions <WAITFOR> has made.
  std::uint64_t screen_looks() const { return screen_looks_; }

 private:
  void Advance();
  // Converts the screen and searches it for the awaited text, when video
  // memory changed since the last look and the frame interval has passed.
  void Look(Nanos now);

  KeyScript script_;
  Machine& machine_;
  const VideoMemory& video_;
  const CellGlyphs& glyphs_;
  KeyQueue queue_;
  std::size_t next_ = 0;            // position in the script
  Nanos wait_until_ = kNoDeadline;  // set while a <WAIT> runs
  // The <WAITFOR> being waited for, while one is.
  bool waiting_for_text_ = false;
  std::string_view wanted_;
  bool text_seen_ = false;
  std::uint64_t screen_checked_ = 0;  // generation last searched
  Nanos next_look_ = 0;               // no screen conversion before this
  Nanos now_ = 0;                     // the machine's time at its last poll
  std::uint64_t screen_looks_ = 0;
};

enum class KeyFileRead { kRead, kFailed, kTimedOut };

// Reads a key file whole ("-" is standard input), waiting for its bytes on
// the clock no longer than the deadline. kFailed comes with a one-line
// reason in error.
KeyFileRead ReadKeyFileText(const std::string& path, std::string& text, std::string& error,
                            Clock& clock, Nanos deadline = kNoDeadline);

}  // namespace kvt::host
