// BLSET: the user picks a line of the backlog in the viewer, edits it if
// need be, and the program's WM register takes it.
#pragma once

namespace kvt {

struct CommandHandler;

extern const CommandHandler kBlsetHandler;

}  // namespace kvt
