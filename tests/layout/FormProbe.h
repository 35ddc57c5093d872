#pragma once
// Shows a window as the user gets it, runs the layout check over it and, when
// MORVANE_SCREENSHOT_DIR is set, keeps a picture of it there as "<language>/<name>.png".
// Also switches the user's language for one test: the catalogue and the fonts follow LC_ALL.
#include "layout/LayoutCheck.h"

#include <QSize>
#include <QString>
#include <string>

class QWidget;

namespace layouttest {

// Sets LC_ALL for the life of the object ("en" or "ja") and puts the old value back.
class Language {
public:
    explicit Language(const std::string& code);
    ~Language();
    Language(const Language&) = delete;
    Language& operator=(const Language&) = delete;
    const std::string& Code() const { return code_; }

private:
    std::string code_;
    std::string old_;
    bool hadOld_ = false;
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
