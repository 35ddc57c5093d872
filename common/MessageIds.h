#pragma once
// Message ids that several units share, each defined here once: the texts that lookups and
// message boxes fall back on, and the captions of the dialogs' standard buttons. An id that one
// unit alone uses stays beside its use.
#include <cstdint>

namespace catalogue {

inline constexpr int32_t kMsgEnvironmentBroken = 100;
inline constexpr int32_t kMsgProductName = 101;
inline constexpr int32_t kMsgOk = 136;
inline constexpr int32_t kMsgCancel = 137;
inline constexpr int32_t kMsgHelp = 138;
inline constexpr int32_t kMsgHomePage = 646;

} // namespace catalogue
