// The two line-control questions of the main menu: cutting the line (DTR
// and RTS dropped for about a second) and sending a break. Each asks a
// yes/no question, does its work on "1", and restores the screen.
#pragma once

namespace kvt {

struct System;

// " RS-232C line cut?": on yes a message window stands while CutLine runs.
void AskLineCut(System& sys);
// " Is the break signal transmitted?": on yes SendBreak.
void AskBreak(System& sys);

}  // namespace kvt
