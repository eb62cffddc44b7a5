// State of the terminal core that is not an option: whether the session has
// ended, and the hooks that later parts of the system fill in.
#pragma once

namespace kvt {

struct System;
class KvtiParser;

struct CoreState {
  // Set by Shutdown: the terminal loop returns and the process ends.
  bool shutdown_done = false;
  // Backlog file load and save, filled in by the backlog; nothing to do
  // while they are empty.
  void (*load_backlog)(System& sys) = nullptr;
  void (*save_backlog)(System& sys) = nullptr;
  // The script loader for the start-up program, called with the file open
  // in slot 0; it closes the slot. Filled in by the script engine; while it
  // is empty the file is closed unread.
  void (*load_startup_program)(System& sys) = nullptr;
  // Opens the line editor as its menu item does; start-up calls it when
  // the settings ask to start in the editor. Filled in by the line editor;
  // while it is empty the terminal starts without it.
  void (*open_line_editor)(System& sys) = nullptr;
  // The settings parser while start-up reads "KVTI" through the file
  // sender; null at every other time.
  KvtiParser* kvti_parser = nullptr;
};

}  // namespace kvt
