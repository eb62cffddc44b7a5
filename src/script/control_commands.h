// Control flow: jumps, subroutines, the end, declarations and the
// conditional commands on registers, received text and keys.
#pragma once

namespace kvt {

struct System;

void HandleGoto(System& sys);
void HandleIfm(System& sys);
void HandleIfw(System& sys);
void HandleDeclaration(System& sys);
void HandleEnd(System& sys);
void HandleIfwm(System& sys);
void HandleIfinkey(System& sys);
void HandleInkeyrst(System& sys);
void HandleGosub(System& sys);
void HandleReturn(System& sys);
void HandleMjmp(System& sys);

}  // namespace kvt
