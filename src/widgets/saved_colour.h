// The colour in force, kept while a report or a message prints in a colour
// of its own and put back after, so the text that follows keeps its colour.
#pragma once

#include <cstdint>

namespace kvt {

struct System;

struct SavedColour {
  std::uint8_t current_attribute = 0;
  std::uint8_t program_colour = 0;
};

// The console's attribute and the program's colour as they are now.
SavedColour SaveColour(const System& sys);
// Puts both back as they were saved; nothing else changes.
void RestoreColour(System& sys, SavedColour saved);

}  // namespace kvt
