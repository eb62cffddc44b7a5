// Commands that compute with the M and WM registers: assignment, arithmetic,
// logic, conversions and text editing.
#pragma once

namespace kvt {

struct System;

void HandleSetm(System& sys);
void HandleAddm(System& sys);
void HandleSubm(System& sys);
void HandleMovwm(System& sys);
void HandleLenwm(System& sys);
void HandleCnvwn(System& sys);
void HandleCnvnw(System& sys);
void HandleDivm(System& sys);
void HandleMulm(System& sys);
void HandleKnjchk(System& sys);
void HandleWmbin(System& sys);
void HandleBinwm(System& sys);
void HandleCnvwc(System& sys);
void HandleCnvcw(System& sys);
void HandleDvwm(System& sys);
void HandleMemand(System& sys);
void HandleMemor(System& sys);
void HandleAddwm(System& sys);

}  // namespace kvt
