#pragma once
// A Japanese desktop for one journey: the user's language is Japanese from before the program
// starts (its catalogue, fonts and dates follow it) and the platform's own texts (standard
// buttons, file choosers) are Qt's Japanese ones, as on a desktop started in Japanese. The
// language before is put back at the end.
#include "platform/sys/gui/Application.h"

#include <QCoreApplication>
#include <cstdlib>
#include <string>

namespace journeys {

class JapaneseDesktop {
public:
    JapaneseDesktop() {
        if (const char* old = std::getenv("LC_ALL")) {
            old_ = old;
            hadOld_ = true;
        }
        ::setenv("LC_ALL", "ja_JP.UTF-8", 1);
        reload();
    }
    ~JapaneseDesktop() {
        if (hadOld_) ::setenv("LC_ALL", old_.c_str(), 1);
        else ::unsetenv("LC_ALL");
        reload();
    }
    JapaneseDesktop(const JapaneseDesktop&) = delete;
    JapaneseDesktop& operator=(const JapaneseDesktop&) = delete;

private:
    static void reload() {
        if (auto* app = qobject_cast<MorvaneApplication*>(QCoreApplication::instance())) app->loadPlatformTexts();
    }
    std::string old_;
    bool hadOld_ = false;
};

} // namespace journeys
