/*
 * Copies the screen cells and the console's writing state into the one buffer in sys.dialog.save,
 * and writes them back from there. Saving reads everything before it closes the sub-windows;
 * restoring puts back cells first, then windows and colours, then the cursor, and the engine's
 * progress last. Restoring does not empty the buffer.
 */
#include "widgets/screen_save.h"

#include "console/screen.h"
#include "console/windows.h"
#include "system/system.h"

namespace kvt {

void SaveScreen(System& sys) {
  ScreenSave& save = sys.dialog.save;
  ConsoleState& con = sys.console;
  host::VideoMemory& video = sys.host.video;
  // Cell by cell through the video BIOS; the hardware cursor is put back on
  // the remembered one afterwards.
  for (int row = 0; row < kSavedRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      video.SetCursorPosition(row, column);
      const host::Cell cell = video.ReadAtCursor();
      save.cells[row][column] = SavedCell{cell.ch, cell.attr};
    }
  }
  video.SetCursorPosition(con.cursor.row, con.cursor.column);
  video.SaveForeign(save.foreign);

  save.cursor = con.cursor;
  save.current_attribute = con.current_attribute;
  save.program_colour = con.program_colour;
  save.cursor_hidden = con.cursor_hidden;
  save.active_window = con.active_window;
  save.windows = con.windows;
  save.open_windows = con.open_windows;
  save.current_window = con.current_window;

  // The dialog's texts start from a clean engine.
  save.engine = TakeEngineProgress(con);

  // Comes after the window fields are copied; closing earlier would save the closed state and lose
  // the caller's sub-windows.
  CloseWindow(sys, kAllWindows);
}

void RestoreScreen(System& sys) {
  const ScreenSave& save = sys.dialog.save;
  ConsoleState& con = sys.console;
  host::VideoMemory& video = sys.host.video;
  // Stops at index 23, so whatever a prompt left on row 25 stays there.
  for (int row = 0; row < kSavedRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      const SavedCell cell = save.cells[row][column];
      video.SetCursorPosition(row, column);
      video.WriteAtCursor(cell.ch, cell.attr);
    }
  }
  video.RestoreForeign(save.foreign, kSavedRows);

  con.windows = save.windows;
  con.open_windows = save.open_windows;
  con.current_window = save.current_window;
  con.active_window = save.active_window;
  con.current_attribute = save.current_attribute;
  con.program_colour = save.program_colour;
  // The loop above left the hardware cursor on the last saved cell.
  SetCursor(sys, save.cursor.row, save.cursor.column);
  if (save.cursor_hidden) {
    HideCursor(sys);
  } else {
    ShowCursor(sys);
  }

  ResumeEngineProgress(con, save.engine);
}

}  // namespace kvt
