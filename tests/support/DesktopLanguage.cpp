/*
 * Switches LC_ALL for the life of an object and reapplies the derived settings each time: the code
 * page is reset to follow the language, and an optional platform-texts reload set by the GUI test
 * main runs when one is registered.
 */
#include "support/DesktopLanguage.h"

#include "platform/sys/Codepage.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace testsupport {
namespace {

// Null unless a test main registered a reload; apply() then skips it.
void (*g_reload)() = nullptr;

} // namespace

void setPlatformTextsReload(void (*reload)()) { g_reload = reload; }

void DesktopLanguage::apply() {
    // The code page follows the language unless a test fixed it.
    sys::setAnsiCodePage(0);
    if (g_reload) g_reload();
}

DesktopLanguage::DesktopLanguage(const Desktop& desktop) {
    if (const char* v = std::getenv("LC_ALL")) old_ = v;
    ::setenv("LC_ALL", desktop.lcAll, 1);
    apply();
    // Confirms that the language actually produced the desktop's expected code page.
    EXPECT_EQ(sys::ansiCodePage(), desktop.codePage) << desktop.name;
}

DesktopLanguage::~DesktopLanguage() {
    // An LC_ALL that was unset before is unset again rather than left empty.
    if (old_) ::setenv("LC_ALL", old_->c_str(), 1);
    else ::unsetenv("LC_ALL");
    apply();
}

} // namespace testsupport
