// Console commands that show texts and register values and beep.
#pragma once

namespace kvt {

struct System;

void HandleDisp(System& sys);
void HandlePrintwm(System& sys);
void HandlePrintm(System& sys);
void HandleBz(System& sys);

}  // namespace kvt
