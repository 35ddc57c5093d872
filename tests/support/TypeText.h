#pragma once
// Types text into a widget as a user does: plain ASCII key by key, and every run of other
// characters (kana, kanji, accented letters) as the input method commits it.
#include <QApplication>
#include <QInputMethodEvent>
#include <QString>
#include <QTest>
#include <QWidget>

namespace testsupport {

inline void typeText(QWidget* widget, const QString& text) {
    int i = 0;
    while (i < text.size()) {
        int j = i;
        const bool ascii = text[i].unicode() < 128;
        while (j < text.size() && (text[j].unicode() < 128) == ascii) ++j;
        const QString run = text.mid(i, j - i);
        if (ascii) {
            QTest::keyClicks(widget, run);
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(run);
            QApplication::sendEvent(widget, &commit);
        }
        i = j;
    }
}

} // namespace testsupport
