#pragma once
// The two tables behind Localestring.h, indexed by message id. Constant-initialised, so they are
// complete before any static constructor runs and are read without locking.
#include "common/Localestring.h"

#include <string_view>

namespace catalogue {

// The maker's home page, opened from the Help menu; the same in both languages.
inline constexpr std::string_view kHomePageAddress = "https://www.example.org/morvane/";

extern const std::string_view kEnglish[kMessageCount];
extern const std::string_view kJapanese[kMessageCount];
extern const std::string_view kEnglishAdded[kAddedCount];
extern const std::string_view kJapaneseAdded[kAddedCount];

} // namespace catalogue
