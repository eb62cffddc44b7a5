// Line commands that send texts and register contents.
#pragma once

namespace kvt {

struct System;

void HandleSend(System& sys);
void HandleSendwm(System& sys);
void HandleSendm(System& sys);

}  // namespace kvt
