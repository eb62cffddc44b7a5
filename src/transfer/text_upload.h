// The text uploader: the menu's "Text uploading" run, which sends a text
// file on the line at a steady pace through the file sender while the far
// side's replies are shown, or shows the file on the screen instead.
//
// The uploader is not built yet: a run sends nothing.
#pragma once

namespace kvt {

struct System;

// Asks for the file name, sends or shows the file, and reports.
void TextUpload(System& sys);

}  // namespace kvt
