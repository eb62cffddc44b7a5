// Reading a file open in a slot through a fixed buffer, byte by byte or
// line by line. A disk file is taken in reads of a whole buffer, so a
// reader of a long file costs one DOS read per buffer instead of one per
// byte. A device, a FIFO or a socket is read one byte per call, when that
// byte is asked for: DOS waits there until it has every byte asked for,
// and bytes read ahead would be taken from the peer and lost when the
// caller stops early (ESC in the file sender, a menu that has its lines).
//
// The end of the file is a read that returns nothing, and a read is asked
// for only when the buffer is empty; neither the end nor a failed read is
// remembered, so the next call asks DOS again. Bytes appended to a disk
// file while it is read are found just as a reader taking one byte per
// DOS read would find them; a file cut short or rewritten is not, until
// the buffer is used up. So a caller that waits between bytes (the file
// sender paces its bytes out over seconds) reads with ReadSize::kOneByte,
// and each byte is then the file's byte at the moment it is asked for.
//
// Callers that read a whole file and close it (the file sender, the
// program loader, the backlog load, the script's pop-up menu) keep the
// reader on their stack for the whole file. The script's read channels
// (slots 5, 7 and 8) stay open across commands, and between two commands
// the download file or another program may change the file, so each
// command reads through a reader of its own and ends with GiveBack, which
// leaves the slot's position where one DOS read per byte would have left
// it:
// - FILRDWM takes ReadLine with a 255-byte line and LF skipped; kCr with
//   an empty line is the lone CR that becomes the text CR, kCtrlZ ends the
//   line as the end of the file does, kFull leaves the rest for the next
//   command, and kFailed closes the channel.
// - FILSC takes such lines until one holds the text, passing empty ones.
// - MOVFP counts CR bytes (and runs of 255 bytes without one) with Next;
//   going back to the start is FileSeek on the slot, with no reader.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace kvt {

struct System;

enum class ReadStatus : std::uint8_t {
  kByte,    // the byte is the file's next
  kEnd,     // DOS read nothing: the end of the file
  kFailed,  // the read failed; its error flag is set
};

struct SlotByte {
  ReadStatus status = ReadStatus::kEnd;
  std::uint8_t byte = 0;  // the byte read, with kByte only
};

// What a line ends in. Only kCr, kLf and kCtrlZ take the byte that ends
// the line; none of them is stored in the line.
enum class LineEnd : std::uint8_t {
  kCr,
  kLf,         // an LF that does not follow a CR, with LfRule::kLoneEndsLine
  kCtrlZ,      // what follows it is the caller's to read or leave
  kFull,       // the line filled; the byte after it is not taken yet
  kEndOfFile,  // the bytes before the end form the line, maybe none
  kFailed,     // a read failed (its error flag set) after the bytes stored
};

enum class LfRule : std::uint8_t {
  // An LF that does not follow a CR ends a line; one that follows a CR is
  // an ordinary byte, the first of the next line. So a file written with
  // LF alone breaks into the lines of the same file with CR LF, and every
  // line after a CR LF holds (and counts) its LF.
  kLoneEndsLine,
  // LF is dropped wherever it stands; only CR ends a line.
  kSkipped,
};

struct SlotLine {
  LineEnd end = LineEnd::kEndOfFile;
  int length = 0;  // the bytes stored at the start of the line
};

// How much one DOS read of a disk file takes.
enum class ReadSize : std::uint8_t {
  kBuffer,   // a whole buffer
  kOneByte,  // the byte asked for, at the moment it is asked for
};

class SlotReader {
 public:
  static constexpr std::uint16_t kBufferSize = 1024;

  // A reader of the file open in the slot, from the slot's position.
  explicit SlotReader(int slot, ReadSize size = ReadSize::kBuffer) : slot_(slot), size_(size) {}

  // The next byte of the file, the end of the file, or a failed read. A
  // failure leaves nothing buffered and the reader usable again.
  SlotByte Next(System& sys);

  // Reads bytes into the line up to the first that ends it (see LineEnd);
  // the line's bytes are stored even when the file ends or a read fails
  // before its end. Whether an LF follows a CR is known across calls and
  // across refills of the buffer.
  SlotLine ReadLine(System& sys, std::span<std::uint8_t> line, LfRule lf);

  // Gives the bytes read ahead back to the file: the slot's position moves
  // back to just behind the last byte handed out, and the buffer is
  // emptied. Returns 0, or FileSeek's 1 with its error flag set (the
  // buffer emptied all the same); 0 without a DOS call when nothing is
  // read ahead.
  int GiveBack(System& sys);

 private:
  enum class FileKind : std::uint8_t { kUnknown, kDisk, kOther };

  ReadStatus Fill(System& sys);

  int slot_;
  ReadSize size_;
  FileKind kind_ = FileKind::kUnknown;
  bool after_cr_ = false;  // the last byte handed out was a CR
  std::uint16_t next_ = 0;
  std::uint16_t filled_ = 0;
  std::array<std::uint8_t, kBufferSize> buffer_{};
};

}  // namespace kvt
