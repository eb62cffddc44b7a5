// Text of the system's own going out on the line: typed keys, the send
// editors' lines, the backlog viewer's. In the line's encoding, unlike the
// raw bytes that transfers and a program's SEND queue with SendByte.
#pragma once

#include <cstdint>

namespace kvt {

struct System;

// Queues one byte of Shift-JIS text as SendByte does, converted to the
// line's encoding first: a lead byte waits for its trail, and a character
// the encoding cannot carry (a stand-in, a vendor's row EUC-JP lacks) is
// not sent.
void SendTextByte(System& sys, std::uint8_t b);
// Queues the UTF-8 bytes of a character as SendByte does: for a UTF-8 line,
// a character typed that has no Shift-JIS code to go through SendTextByte.
void SendUtf8Character(System& sys, char32_t c);

}  // namespace kvt
