#include "layout/FormProbe.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <QLayout>
#include <QPixmap>
#include <QWidget>
#include <cstdlib>
#include <gtest/gtest.h>

namespace layouttest {

void FormProbe::Settle(QWidget& window) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window)) << window.metaObject()->className() << " is not on screen";
    // Layout requests are posted events; each pass may post the next level's.
    for (int pass = 0; pass < 8; ++pass) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

void FormProbe::Inspect(QWidget& window, const QString& name, QSize size, const layoutcheck::Options& options) {
    ++count_;
    if (!window.isVisible()) window.show();
    Settle(window);
    SCOPED_TRACE(name.toStdString() + " (" + language_ + ")");
    if (size.isValid()) {
        // The designed size, grown only as far as the captions in this language need (a window
        // placed by hand grows by its own rule; it may not shrink).
        if (QLayout* layout = window.layout()) {
            EXPECT_EQ(window.size(), size.expandedTo(layout->totalMinimumSize()))
                << "window size; designed " << size.width() << " x " << size.height();
        } else {
            EXPECT_GE(window.width(), size.width()) << "window width";
            EXPECT_GE(window.height(), size.height()) << "window height";
        }
    }
    // A window the desktop frames with an empty title would carry the platform's name for the
    // process there, a name the program never shows.
    if (window.isWindow() && !(window.windowFlags() & Qt::FramelessWindowHint)) {
        EXPECT_FALSE(window.windowTitle().isEmpty()) << "a window without a title";
    }
    const QStringList faults = layoutcheck::Check(window, options);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();

    if (const char* dir = std::getenv("MORVANE_SCREENSHOT_DIR"); dir && *dir) {
        const QString folder = QString::fromLocal8Bit(dir) + QLatin1Char('/') + QString::fromStdString(language_);
        QDir().mkpath(folder);
        EXPECT_TRUE(window.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
    }
}

} // namespace layouttest
