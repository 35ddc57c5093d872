#include "common/Localestring.h"
#include "platform/sys/gui/Application.h"
#include "support/BoxScript.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

TEST(Application, ExceptionInAnEventHandlerEndsInTheErrorBoxAndTheLoopGoesOn) {
    testsupport::BoxScript script;
    script.expect("The library libX.so could not be loaded");
    bool after = false;
    QTimer::singleShot(0, [] { throw std::runtime_error("The library libX.so could not be loaded"); });
    QTimer::singleShot(10, [&] { after = true; QCoreApplication::exit(0); });
    QCoreApplication::exec();
    EXPECT_TRUE(after);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].flags & 0xF0, msgbox::MB_ICONHAND);
}

// The error box ends what it shows with a full stop when the text has none; a text of either
// language that has its own, Western or Japanese, is shown with that one alone. Every text of
// the catalogue may reach the box as an error's message.
TEST(Application, TheErrorBoxEndsEveryCatalogueTextWithOneFullStop) {
    const auto stopped = [](const QString& t) {
        return t.endsWith(u'.') || t.endsWith(QChar(0x3002)) || t.endsWith(QChar(0xFF0E));
    };
    const auto doubled = [](const QString& t) {
        return t.endsWith(QStringLiteral("\u3002.")) || t.endsWith(QStringLiteral("\uFF0E."));
    };
    std::vector<QString> texts;
    for (const int32_t lcid : {1033, 1041}) {
        for (int32_t id = 0; id < catalogue::kMessageCount; ++id) texts.push_back(QString::fromUtf8(catalogue::text(lcid, id)));
        for (int32_t id = 0; id < catalogue::kAddedCount; ++id)
            texts.push_back(QString::fromUtf8(catalogue::text(lcid, static_cast<catalogue::Added>(id))));
    }
    // Stops of both scripts, and a sentence left open.
    texts.push_back(QStringLiteral("ログフォルダが使用中です\u3002"));
    texts.push_back(QStringLiteral("ログフォルダが使用中です\uFF0E"));
    texts.push_back(QStringLiteral("ログフォルダが使用中です"));
    texts.push_back(QStringLiteral("Working.."));
    for (QString& t : texts) {
        t = t.trimmed();
        if (t.isEmpty()) continue;
        testsupport::BoxScript script;
        script.expect(QString());
        MorvaneApplication::showException(t);
        ASSERT_EQ(script.shown().size(), 1u);
        const QString shown = script.shown()[0].text;
        EXPECT_FALSE(doubled(shown)) << shown.toStdString();
        EXPECT_TRUE(stopped(shown)) << shown.toStdString();
        EXPECT_EQ(shown, stopped(t) ? t : t + u'.') << t.toStdString();
        // The catalogue's own texts do not end in two stops either.
        EXPECT_FALSE(doubled(t)) << t.toStdString();
    }
}
