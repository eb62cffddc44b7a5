// String and Shift-JIS helpers shared by every subsystem. Strings are byte
// arrays; "zero-terminated" means the text ends at the first 0 byte.
#pragma once

#include <cstdint>

namespace kvt {

struct System;

enum class ByteKind : std::uint8_t { kSingle, kLead, kTrail };

// True when the byte lies in a lead-byte range of the DOS double-byte table.
bool IsLeadByte(System& sys, std::uint8_t byte);
// What the byte at index n is when the string is scanned from its start.
ByteKind ByteClass(System& sys, const std::uint8_t* text, int n);
// The letter a to z as its capital; every other byte as it is. DOS compares
// names this way: letters case-blind, the bytes of Shift-JIS untouched.
constexpr std::uint8_t AsciiUpper(std::uint8_t b) {
  return b >= 'a' && b <= 'z' ? static_cast<std::uint8_t>(b - 'a' + 'A') : b;
}

// 0 equal, 1 different.
int StringsEqual(const std::uint8_t* a, const std::uint8_t* b);

struct SubstringMatch {
  int result = 1;  // 0 found, 1 not found
  int start = 0;   // index of the first matching text byte
  int end = 0;     // index just behind the match
};
SubstringMatch FindSubstring(const std::uint8_t* pattern, const std::uint8_t* text);

struct CopyResult {
  int result = 0;  // 0 terminator met, 1 maximum reached
  int count = 0;
};
CopyResult CopyUntil(const std::uint8_t* source, std::uint8_t* destination, std::uint8_t terminator,
                     int maximum);
// Copies count bytes; a count of 0 or less copies nothing.
void CopyBytes(const std::uint8_t* source, std::uint8_t* destination, int count);

// CopyUntil between the backlog's memory area and the main data area.
enum class CopyDirection : std::uint8_t { kBacklogToMain, kMainToBacklog };
CopyResult CopyAcross(const std::uint8_t* source, std::uint8_t* destination,
                      std::uint8_t terminator, int maximum, CopyDirection direction);

enum class ShiftDirection : std::uint8_t { kUp, kDown };
// Moves count bytes by distance within one buffer. Up: position is the
// run's last byte; down: position is the run's first byte.
void ShiftBytes(std::uint8_t* position, int count, int distance, ShiftDirection direction);

CopyResult ReplaceByte(std::uint8_t* text, std::uint8_t old_byte, std::uint8_t new_byte,
                       std::uint8_t terminator, int maximum);

struct FindResult {
  int result = 1;  // 0 found, 1 not found
  int index = 0;
};
FindResult FindByte(const std::uint8_t* text, std::uint8_t byte, int maximum);

}  // namespace kvt
