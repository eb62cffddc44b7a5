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
  kRefused,          // a bad name
  kNamedLikeBackup,  // the file is NAME.KBK itself: moving it aside would delete it
  kNotMovedAside,    // the old file, or its old backup, could not be moved
  kFileError,        // the file could not be created new
};

// Leaves the transfer slot open on the new, empty file when it returns
// kCreated; on the other outcomes nothing is open.
DownloadFileOutcome OpenDownloadFile(System& sys);

}  // namespace kvt
