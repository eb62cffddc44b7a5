#include "transfer/text_upload.h"

namespace kvt {

// Stand-in until the uploader is built: no file is asked for or sent.
void TextUpload(System&) {}

}  // namespace kvt
