// The keyboard BIOS in headless mode: keys come from a parsed key file. A
// key is offered when the system next polls the keyboard and the one
// before it was taken (a double-byte character offers both of its keys at
// once); <WAIT> holds the keys back until a deadline on the machine clock,
// <WAITFOR> until the text is on the screen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/keyboard/key_file_parser.h"
#include "host/keyboard/key_queue.h"
#include "host/keyboard/keyboard_bios.h"
#include "host/machine/machine.h"
#include "host/video/cell_glyphs.h"
#include "host/video/video_memory.h"

namespace kvt::host {

class KeyFileKeyboard final : public KeyboardBios, public Device {
 public:
  KeyFileKeyboard(std::vector<KeyEvent> events, Machine& machine, const VideoMemory& video,
                  const CellGlyphs& glyphs);

  std::optional<std::uint16_t> PeekKey() override;
  std::uint16_t ReadKey() override;

  void Poll(Nanos) override {}
  void AddWaits(WaitSet& set) override;

  // Every key of the file was taken.
  bool finished() const { return next_ == events_.size() && queue_.empty(); }

 private:
  void Advance();
  bool OnScreen(const std::string& text);

  std::vector<KeyEvent> events_;
  Machine& machine_;
  const VideoMemory& video_;
  const CellGlyphs& glyphs_;
  KeyQueue queue_;
  std::size_t next_ = 0;
  Nanos wait_until_ = kNoDeadline;    // set while a <WAIT> runs
  std::uint64_t screen_checked_ = 0;  // generation last searched by <WAITFOR>
};

// Reads a key file whole ("-" is standard input). Returns false with a
// one-line reason when it cannot be read.
bool ReadKeyFileText(const std::string& path, std::string& text, std::string& error);

}  // namespace kvt::host
