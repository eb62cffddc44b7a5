#include "core/hot_key.h"

#include "console/beep.h"
#include "console/keyboard.h"
#include "core/info_screens.h"
#include "core/main_menu.h"
#include "core/option_prompts.h"
#include "core/program_start.h"
#include "script/stop_program.h"
#include "serial/line_questions.h"
#include "serial/settings_dialog.h"
#include "system/system.h"
#include "tools/backlog_viewer.h"
#include "tools/dos_shell.h"
#include "tools/line_editor.h"
#include "tools/twelve_line_editor.h"
#include "transfer/binary_download.h"
#include "transfer/binary_upload.h"
#include "transfer/log_file_command.h"
#include "transfer/text_upload.h"
#include "widgets/dialogs.h"

namespace kvt {

namespace {

// What an action does with the screen under the menu.
enum class MenuScreen : std::uint8_t {
  // The terminal screen comes back before the action starts.
  kRestoreFirst,
  // The action runs over the menu; the terminal screen comes back after it.
  kRestore,
};

struct MenuAction {
  std::uint8_t choice;
  MenuScreen screen;
  void (*run)(System& sys);
};

void CloseMenu(System&) {}

// The viewer takes the whole screen; the terminal screen comes back after.
void ViewBacklog(System& sys) {
  SaveScreen(sys);
  BacklogViewer(sys);
  RestoreScreen(sys);
}

// The DOS menu draws over the terminal screen; it comes back after.
void Dos(System& sys) {
  DosMenu(sys);
  RestoreScreen(sys);
}

// The actions by letter.
constexpr MenuAction kActions[] = {
    {'Z', MenuScreen::kRestore, AskQuit},                // End of KVT900ZX
    {'A', MenuScreen::kRestoreFirst, TextUpload},        // Text uploading
    {'B', MenuScreen::kRestoreFirst, LogFileCommand},    // Log file making
    {'C', MenuScreen::kRestoreFirst, StartProgram},      // Start of program
    {'D', MenuScreen::kRestoreFirst, StopProgram},       // End of program, report on the terminal
    {'E', MenuScreen::kRestore, AskLineCut},             // line is cut
    {'F', MenuScreen::kRestoreFirst, SettingsDialog},    // RS-232C Setting
    {'G', MenuScreen::kRestore, FileErrorScreen},        // File operation error
    {'H', MenuScreen::kRestore, AskCrLf},                // CR+LF
    {'I', MenuScreen::kRestore, AskKeySend},             // Key input send select
    {'J', MenuScreen::kRestore, AskLocalEcho},           // local echoback select
    {'K', MenuScreen::kRestoreFirst, TwelveLineEditor},  // 12 Line editor
    {'L', MenuScreen::kRestoreFirst, BinaryDownload},    // Binary download
    {'M', MenuScreen::kRestoreFirst, BinaryUpload},      // Binary uploading
    {'N', MenuScreen::kRestoreFirst, Dos},               // DOS
    {'O', MenuScreen::kRestoreFirst, LineEditorItem},    // Line editor: opens or closes it
    {'P', MenuScreen::kRestoreFirst, ViewBacklog},       // Backlog
    {'Q', MenuScreen::kRestore, AskBreak},               // Send Break signal
    {'R', MenuScreen::kRestore, AskKanjiBs},             // Kanji deleted BS set
    {'S', MenuScreen::kRestoreFirst, HelpScreen},        // Help
    {kEsc, MenuScreen::kRestore, CloseMenu},             // close the menu

    // Page Up and Page Down in the terminal open the backlog too.
    {kPageUpLetter, MenuScreen::kRestoreFirst, ViewBacklog},
    {kPageDownLetter, MenuScreen::kRestoreFirst, ViewBacklog},
};

const MenuAction* FindAction(std::uint8_t choice) {
  for (const MenuAction& action : kActions) {
    if (action.choice == choice) return &action;
  }
  return nullptr;
}

// Each key of the password must come within two changes of the DOS
// seconds after the hot key or the key before. Returns true when the keys
// typed are the password; beeps when they are not or came too late.
bool PasswordTyped(System& sys) {
  const MenuState& m = sys.menu;
  Beep(sys);
  bool same = true;
  for (int i = 0; i < m.menu_password_length; ++i) {
    std::uint8_t last_second = sys.host.dos.TimeForSeconds().second;
    int changes = 0;
    std::uint8_t key = 0;
    while ((key = ReadKey(sys)) == 0) {
      const std::uint8_t second = sys.host.dos.TimeForSeconds().second;
      if (second != last_second) {
        last_second = second;
        if (++changes >= 2) {
          Beep(sys);
          return false;
        }
      }
      sys.host.machine.Idle();
    }
    if (key != m.menu_password[i]) same = false;
  }
  if (!same) Beep(sys);
  return same;
}

// Runs the action; returns false when the choice has none.
bool Dispatch(System& sys, std::uint8_t choice) {
  MenuState& m = sys.menu;
  const MenuAction* action = FindAction(choice);
  if (action == nullptr) return false;
  if (m.menu_shown == 0) {
    action->run(sys);
    return true;
  }
  m.menu_shown = 0;
  if (action->screen == MenuScreen::kRestoreFirst) {
    RestoreScreen(sys);
    action->run(sys);
    return true;
  }
  // The action saves the screen for itself, over the one save the menu
  // filled: the terminal screen is kept aside meanwhile.
  m.under_menu = sys.dialog.save;
  action->run(sys);
  if (sys.core.shutdown_done) return true;
  sys.dialog.save = m.under_menu;
  RestoreScreen(sys);
  return true;
}

}  // namespace

void HotKey(System& sys) {
  MenuState& m = sys.menu;
  // After F1 no letter follows: a key typed ahead is left for the menu.
  const std::uint8_t key = sys.console.hot_key_alone ? 0 : ReadKey(sys);
  sys.console.hot_key_alone = false;
  if (m.menu_password_length > 0 && !PasswordTyped(sys)) return;
  if (key != 0) {
    m.menu_shown = 0;
    m.menu_by_position = 0;
    m.menu_choice = key;
  } else {
    MainMenu(sys);
    m.menu_shown = 1;
  }
  for (;;) {
    const std::uint8_t choice =
        m.menu_by_position == 1 ? MenuPositionLetter(m.menu_selection) : m.menu_choice;
    if (Dispatch(sys, choice)) return;
    // No action: a hot key without the menu goes back to the terminal; in
    // the menu it stays on the screen for the next choice.
    Beep(sys);
    if (m.menu_shown == 0) return;
    m.menu_keep_open = 1;
    MainMenu(sys);
  }
}

}  // namespace kvt
