/*
 * Copies two console colour fields out by value and back, so saves can nest, unlike the screen
 * save.
 */
#include "widgets/saved_colour.h"

#include "system/system.h"

namespace kvt {

SavedColour SaveColour(const System& sys) {
  return {sys.console.current_attribute, sys.console.program_colour};
}

void RestoreColour(System& sys, SavedColour saved) {
  sys.console.current_attribute = saved.current_attribute;
  sys.console.program_colour = saved.program_colour;
}

}  // namespace kvt
