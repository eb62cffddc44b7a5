#include "tools/file_name_prompt.h"

namespace kvt {

// Stand-ins until the prompt is built: every prompt is cancelled.

int PromptFileName(System&, FileNameKind) {
  return 0;
}

bool FileListReturnPending(const System&) {
  return false;
}

}  // namespace kvt
