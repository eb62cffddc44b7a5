// Console commands that act on the screen itself: clearing the current
// window, placing the cursor in it and choosing the text colour.
#pragma once

namespace kvt {

struct CommandHandler;

extern const CommandHandler kClsHandler;
extern const CommandHandler kLocateHandler;
extern const CommandHandler kColorHandler;

}  // namespace kvt
