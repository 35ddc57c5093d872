#pragma once
// Stands in for the Windows user locale id and ANSI code page.
// Japanese users (by LC_ALL, LC_MESSAGES or LANG) get 1041 and code page 932; everyone
// else 1033, with the code page Windows would pick for their language.
#include <string>

namespace sys {

constexpr int kLocaleEnglish = 1033;
constexpr int kLocaleJapanese = 1041;

// The language part of the effective POSIX locale ("ja", "en", "de", ...).
std::string userLanguage();
// 1041 for Japanese, else 1033.
int userLocaleId();
// The ANSI code page Windows uses for the user's language (932, 1252, 1250, 1251, ...).
int codePageForLanguage(const std::string& language);

} // namespace sys
