#pragma once
// Shows a window as the user gets it, runs the layout check over it and, when
// MORVANE_SCREENSHOT_DIR is set, keeps a picture of it there as "<language>/<name>.png".
// Also switches the desktop's language for one test.
#include "layout/LayoutCheck.h"
#include "support/DesktopLanguage.h"

#include <QSize>
#include <QString>
#include <string>

class QWidget;

namespace layouttest {

// The desktop's language for the life of the object ("en" or "ja").
class Language {
public:
    explicit Language(const std::string& code)
        : code_(code), desktop_(code == "ja" ? testsupport::kJapanese : testsupport::kEnglish) {}
    const std::string& Code() const { return code_; }

private:
    std::string code_;
    testsupport::DesktopLanguage desktop_;
};

class FormProbe {
public:
    explicit FormProbe(std::string language) : language_(std::move(language)) {}

    // Shows `window` when it is not yet shown, lets its layout settle, expects the designed
    // `size` (when given; larger only where the window's layout needs more for its captions) and
    // no layout fault, and keeps its picture.
    void Inspect(QWidget& window, const QString& name, QSize size = QSize(),
                 const layoutcheck::Options& options = {});
    int Count() const { return count_; }

    // Waits until the window is on screen and its posted events and layout requests have run.
    static void Settle(QWidget& window);

private:
    std::string language_;
    int count_ = 0;
};

} // namespace layouttest
