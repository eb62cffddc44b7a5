// Commands that compute with the M and WM registers: assignment, arithmetic,
// logic, conversions and text editing.
#pragma once

namespace kvt {

struct CommandHandler;

extern const CommandHandler kSetmHandler;
extern const CommandHandler kAddmHandler;
extern const CommandHandler kSubmHandler;
extern const CommandHandler kMovwmHandler;
extern const CommandHandler kLenwmHandler;
extern const CommandHandler kCnvwnHandler;
extern const CommandHandler kCnvnwHandler;
extern const CommandHandler kDivmHandler;
extern const CommandHandler kMulmHandler;
extern const CommandHandler kKnjchkHandler;
extern const CommandHandler kWmbinHandler;
extern const CommandHandler kBinwmHandler;
extern const CommandHandler kCnvwcHandler;
extern const CommandHandler kCnvcwHandler;
extern const CommandHandler kDvwmHandler;
extern const CommandHandler kMemandHandler;
extern const CommandHandler kMemorHandler;
extern const CommandHandler kAddwmHandler;

}  // namespace kvt
