#include "tools/line_editor.h"

namespace kvt {

// Stand-ins until the editor is built: it does not open, so it is given
// neither keys nor turns.

void OpenLineEditor(System&) {}

void LineEditorKey(System&, std::uint8_t) {}

void LineEditorSendStep(System&) {}

}  // namespace kvt
