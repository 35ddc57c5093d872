#pragma once
// The desktop's language in tests: the one way a test chooses it. LC_ALL names it; the
// program's catalogue, fonts and dates and the ANSI code page (1252 or 932) follow it, and in a
// GUI test the platform's own texts (standard buttons, file choosers) change with it, as on a
// desktop started in that language.
#include <optional>
#include <string>

namespace testsupport {

struct Desktop {
    const char* name;
    const char* lcAll;
    int codePage;
};
inline constexpr Desktop kEnglish{"English", "en_US.UTF-8", 1252};
inline constexpr Desktop kJapanese{"Japanese", "ja_JP.UTF-8", 932};

// The desktop's language for the life of the object; the one before comes back at its end.
// Made before the program starts, as a desktop's language is.
class DesktopLanguage {
public:
    explicit DesktopLanguage(const Desktop& desktop);
    ~DesktopLanguage();
    DesktopLanguage(const DesktopLanguage&) = delete;
    DesktopLanguage& operator=(const DesktopLanguage&) = delete;

private:
    static void apply();
    std::optional<std::string> old_; // LC_ALL before
};

// The GUI test main's reload of the platform's texts after a change of language.
void setPlatformTextsReload(void (*reload)());

} // namespace testsupport
