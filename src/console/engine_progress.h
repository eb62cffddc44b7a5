// The output engine's unfinished work: an escape sequence or a lead byte
// that came just before something else took the screen, a pending wrap,
// the JIS kanji mode. Whoever writes its own text on the screen in between
// takes it aside first, so that text is not read as part of it, and gives
// it back after, so the terminal goes on as if nothing had come between.
#pragma once

#include <array>
#include <cstdint>

#include "console/console_state.h"

namespace kvt {

struct EngineProgress {
  std::uint8_t escape_count = 0;
  EscapeKind escape_kind = EscapeKind::kNone;
  std::array<std::uint8_t, kEscapeBufferSize> escape_buffer{};
  CsiParameters parameters;
  std::uint8_t pending_lead = 0;
  std::uint8_t kanji_mode = 0;
  bool pending_wrap = false;
};

// The engine's progress, and the engine started clean for other text.
inline EngineProgress TakeEngineProgress(ConsoleState& con) {
  const EngineProgress taken{con.escape_count, con.escape_kind, con.escape_buffer, con.parameters,
                             con.pending_lead, con.kanji_mode,  con.pending_wrap};
  con.escape_count = 0;
  con.escape_kind = EscapeKind::kNone;
  con.pending_lead = 0;
  con.kanji_mode = 0;
  con.pending_wrap = false;
  return taken;
}

inline void ResumeEngineProgress(ConsoleState& con, const EngineProgress& p) {
  con.escape_count = p.escape_count;
  con.escape_kind = p.escape_kind;
  con.escape_buffer = p.escape_buffer;
  con.parameters = p.parameters;
  con.pending_lead = p.pending_lead;
  con.kanji_mode = p.kanji_mode;
  con.pending_wrap = p.pending_wrap;
}

}  // namespace kvt
