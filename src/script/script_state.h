// State of the script engine: the loaded program, the interpreter's
// registers of control, the GOSUB stack, the received text that programs
// wait on, the general registers and the loader's flags. One ScriptState
// lives in System; every buffer has its fixed size and nothing allocates.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace kvt {

inline constexpr int kLineTableSize = 2048;
inline constexpr int kMaxStoredCommands = 2047;
inline constexpr int kProgramBufferSize = 19200;
inline constexpr int kMaxSourceLine = 255;
inline constexpr int kGosubDepth = 16;
inline constexpr int kReceivedTextMax = 1019;
inline constexpr int kScriptBufferSize = 256;
inline constexpr int kRegisterCount = 48;      // M and WM registers
inline constexpr int kTimeRegisterCount = 16;  // T registers
inline constexpr int kMaxNameLength = 19;

// The loaded program: where each stored command begins in the packed
// buffer, in file order. A stored command is its number, for MEM, WMEM and
// TIMEM a register number from 1, then (unless the command takes none) its
// operand text and a zero byte.
struct ProgramImage {
  std::array<std::uint16_t, kLineTableSize> line_table{};
  std::uint16_t count = 0;  // stored commands
  std::uint16_t used = 0;   // bytes of the buffer in use
  std::array<std::uint8_t, kProgramBufferSize> buffer{};
  // Which contents of the declaration look-ups this image was last seen
  // with; 0 after every change, so that a look-up made before the change
  // is never trusted after it.
  std::uint32_t lookup_stamp = 0;
};

struct GosubStack {
  std::uint16_t depth = 0;
  std::array<std::uint16_t, kGosubDepth> entries{};
};

// Received text collected while a program runs: up to 1019 characters.
// They are kept in a ring of 1024 bytes that the store holds twice over,
// each character written to both copies: the last count characters then
// always stand in one piece, from the ring position of the oldest one,
// zero-terminated, and dropping the oldest character moves nothing.
inline constexpr int kReceivedRing = 1024;
inline constexpr int kReceivedStoreSize = 2 * kReceivedRing;
struct ReceivedText {
  std::array<std::uint8_t, kReceivedStoreSize> text{};
  std::uint16_t count = 0;
  std::uint8_t new_data = 0;  // characters arrived since the text last settled
  std::uint8_t settled = 0;   // the line has then been quiet for the idle limit
  // Characters appended since start-up, counting on when the oldest ones
  // are dropped: where a wait's search of the text left off.
  std::uint32_t appended = 0;
  // A pending WAITW's watch: the last character of its text (-1 when no
  // WAITW watches), and the count of characters appended at which its step
  // is needed again. A character that could end the text brings that count
  // to the present.
  std::int16_t watch_char = -1;
  std::uint32_t watch_until = 0;
};

// What a command that waits on the received text keeps between its calls.
struct WaitProgress {
  // The text waited for cannot be in the characters appended before this
  // count.
  std::uint32_t searched = 0;
  std::uint16_t width = 0;  // how many characters a match of it covers
  // The count of characters appended at the last call, and at the last
  // read of the clock.
  std::uint32_t seen = 0;
  std::uint32_t clock_at = 0;
};

// Declaration look-ups remembered while a program runs, so that a name is
// not searched through the whole line table on every use. An entry is
// keyed by the buffer offset of the name that was looked up and its kind,
// and counts only while stamp equals the image's lookup_stamp.
inline constexpr int kDeclarationCacheSize = 256;
struct DeclarationCacheEntry {
  std::uint32_t stamp = 0;  // 0: empty
  std::uint16_t origin = 0;
  std::uint16_t index = 0;  // line-table index of the declaring line
  std::uint8_t kind = 0;
};
struct DeclarationCache {
  std::uint32_t stamp = 0;       // the contents the entries belong to
  std::uint32_t last_stamp = 0;  // the last stamp handed out
  std::array<DeclarationCacheEntry, kDeclarationCacheSize> entries{};
};

struct TimeRegister {
  std::uint16_t year = 0;
  std::uint8_t month = 0;
  std::uint8_t day = 0;
  std::uint8_t hour = 0;
  std::uint8_t minute = 0;
};

struct ScriptRegisters {
  std::array<std::uint16_t, kRegisterCount> m{};
  std::array<std::array<std::uint8_t, kScriptBufferSize>, kRegisterCount> wm{};
  std::array<TimeRegister, kTimeRegisterCount> t{};
};

struct LoaderFlags {
  std::uint8_t effective_stored = 0;  // a command other than END was stored
  std::uint8_t end_seen = 0;
  std::uint8_t quiet = 0;           // no window, messages or key wait (RUN with "E")
  std::uint8_t skip_check = 0;      // no check pass
  std::uint8_t keep_registers = 0;  // option "R"
  std::uint8_t mem_count = 0;
  std::uint8_t wmem_count = 0;
  std::uint8_t timem_count = 0;
};

// The operand of the current command as its parse step read it, kept
// while the command waits so that later turns act on it without reading
// it again. Holds one small trivially copyable struct at a time.
inline constexpr std::size_t kKeptOperandSize = 32;
inline constexpr std::size_t kKeptOperandAlignment = 8;
struct KeptOperand {
  template <typename Operand>
  void Keep(const Operand& operand) {
    std::construct_at(reinterpret_cast<Operand*>(bytes.data()), operand);
  }
  // The operand last kept, which must be of this type.
  template <typename Operand>
  const Operand& Get() const {
    return *std::launder(reinterpret_cast<const Operand*>(bytes.data()));
  }
  alignas(kKeptOperandAlignment) std::array<std::byte, kKeptOperandSize> bytes{};
};

// The pop-up menu of a program: at most this many items of kMenuItemLength
// characters.
inline constexpr int kMenuItemCount = 21;
inline constexpr int kMenuItemLength = 20;
inline constexpr int kMenuItemStride = kMenuItemLength + 1;

// Whether a program runs and whether RUN asked for the next one are the
// terminal loop's program_running and chain_requested (TerminalOptions).
struct ScriptState {
  ProgramImage image;
  std::uint8_t current_command = 0;  // 0: the next command is to be fetched
  std::uint8_t sub_state = 0;        // state of a command that spans turns
  std::uint8_t error = 0;            // 0 none, 1 a command failed, 2 unknown command number
  std::uint8_t end = 0;              // END or RUN ends the program after this step
  std::uint8_t check_mode = 0;       // 1 while the loader's check pass calls the parse steps
  std::uint8_t end_message = 0;      // 1: END "1" shows the end message
  std::uint16_t parse_position = 0;  // buffer offset the current handler reads next
  std::uint16_t program_counter = 0;
  std::uint16_t step = 1;
  std::uint8_t direction = 0;  // 0 forward, 1 back
  KeptOperand operand;         // the current command's, while it runs
  GosubStack gosub;
  ReceivedText received;
  WaitProgress wait;
  std::array<std::uint8_t, kScriptBufferSize> pattern{};    // what IFW and the waits look for
  std::array<std::uint8_t, kScriptBufferSize> text_work{};  // ParseText's result, scratch
  std::array<std::uint8_t, kScriptBufferSize> token{};      // ParseName's result
  std::uint16_t token_origin = 0;  // buffer offset of the name ParseName last read
  // KVMENU's items, each zero-terminated, kMenuItemStride bytes apart.
  std::array<std::uint8_t, std::size_t{kMenuItemCount} * kMenuItemStride> menu_items{};
  DeclarationCache declarations;
  ScriptRegisters registers;
  LoaderFlags loader;
};

}  // namespace kvt
