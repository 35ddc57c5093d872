#pragma once
// The message ids that the dialogs and libraries all over the program use, defined once: the
// texts that lookups and message boxes fall back on, the product name of box and print titles,
// and the captions of the dialogs' standard buttons.
#include <cstdint>

namespace catalogue {

inline constexpr int32_t kMsgEnvironmentBroken = 100;
inline constexpr int32_t kMsgProductName = 101;
inline constexpr int32_t kMsgOk = 136;
inline constexpr int32_t kMsgCancel = 137;
inline constexpr int32_t kMsgHelp = 138;
inline constexpr int32_t kMsgHomePage = 646;

} // namespace catalogue
