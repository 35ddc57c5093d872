/*
 * Works out the user's language from the first non-empty variable among LC_ALL, LC_MESSAGES and
 * LANG, then turns it into a Windows locale id and an ANSI code page.
 */
#include "platform/sys/Locale.h"

#include <cctype>
#include <cstdlib>
#include <map>

namespace sys {

std::string userLanguage() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (!v || !*v) continue;
        std::string lang;
        // Only the leading letters are kept, in lower case: "ja_JP.UTF-8" gives "ja" and "C.UTF-8"
        // gives "c". A value that starts with a non-letter gives "", and the search stops there.
        for (const char* p = v; *p && std::isalpha(static_cast<unsigned char>(*p)); ++p)
            lang += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
        // The C and POSIX locales count as English.
        if (lang == "c" || lang == "posix") return "en";
        return lang;
    }
    return "en";
}

int userLocaleId() { return userLanguage() == "ja" ? kLocaleJapanese : kLocaleEnglish; }

int codePageForLanguage(const std::string& language) {
    static const std::map<std::string, int> pages = {
        {"ja", 932}, {"zh", 936}, {"ko", 949}, {"th", 874},
        {"cs", 1250}, {"pl", 1250}, {"hu", 1250}, {"sk", 1250}, {"sl", 1250}, {"hr", 1250},
        {"ro", 1250}, {"sq", 1250}, {"bs", 1250},
        {"ru", 1251}, {"uk", 1251}, {"bg", 1251}, {"be", 1251}, {"sr", 1251}, {"mk", 1251},
        {"el", 1253}, {"tr", 1254}, {"az", 1254}, {"he", 1255}, {"ar", 1256}, {"fa", 1256},
        {"ur", 1256}, {"et", 1257}, {"lv", 1257}, {"lt", 1257}, {"vi", 1258},
    };
    auto it = pages.find(language);
    // Any language not in the table gets 1252, as "en" or "de" do.
    return it == pages.end() ? 1252 : it->second;
}

} // namespace sys
