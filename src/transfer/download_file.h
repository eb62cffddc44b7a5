// The file a binary download writes into: the name in the current file
// name record is checked as a DOS 8.3 name, a file already there is moved
// aside to the same base name with the extension "KBK" (replacing an older
// backup), and the file is created new in the transfer slot: a name still
// held after that (a link, dangling or not, or a directory) is never
// written through.
#pragma once

#include <cstdint>

namespace kvt {

struct System;

enum class DownloadFileOutcome : std::uint8_t {
  kCreated,
  // A bad name, a file named like its own backup (NAME.KBK), or the old
  // file could not be moved aside.
  kRefused,
  kFileError,  // the file could not be created new
};

// Leaves the transfer slot open on the new, empty file when it returns
// kCreated; on the other outcomes nothing is open.
DownloadFileOutcome OpenDownloadFile(System& sys);

}  // namespace kvt
