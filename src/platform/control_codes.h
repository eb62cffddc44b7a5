// The control codes of the system's byte streams, each defined once: what
// the line sends and receives, what the console does when they are written
// and what the keyboard types for the keys that have no character.
#pragma once

#include <cstdint>

namespace kvt {

inline constexpr std::uint8_t kBel = 0x07;  // rings the bell
inline constexpr std::uint8_t kBs = 0x08;   // backspace: the cursor one column left
inline constexpr std::uint8_t kTab = 0x09;
inline constexpr std::uint8_t kLf = 0x0A;
inline constexpr std::uint8_t kCr = 0x0D;
inline constexpr std::uint8_t kXon = 0x11;   // DC1: the far side may send again
inline constexpr std::uint8_t kXoff = 0x13;  // DC3: the far side is asked to stop
// Ctrl-Z: ends a text file; written, clears the window; typed by Home.
inline constexpr std::uint8_t kSub = 0x1A;
inline constexpr std::uint8_t kEsc = 0x1B;
// Typed before a menu letter: how a function key reaches the terminal loop.
inline constexpr std::uint8_t kHotKeyPrefix = 0x1C;
// What the page keys bring after the hot-key prefix.
inline constexpr std::uint8_t kPageUpLetter = 0x15;
inline constexpr std::uint8_t kPageDownLetter = 0x04;
inline constexpr std::uint8_t kDeletePrefix = 0x1D;  // 1Dh "D" is the Delete key
inline constexpr std::uint8_t kHome = 0x1E;          // written, homes the cursor

// What the cursor keys type. Written, the up and right codes move the
// cursor as well; down is LF.
inline constexpr std::uint8_t kCursorLeft = 0x02;
inline constexpr std::uint8_t kCursorUp = 0x0B;
inline constexpr std::uint8_t kCursorRight = 0x0C;
inline constexpr std::uint8_t kCursorDown = kLf;

}  // namespace kvt
