// The save dialog as the desktop shows it (no stand-in): a name typed without its suffix is
// given the default suffix before the dialog asks about an existing file, so the question is
// about the file that would really be replaced.
#include "platform/sys/gui/DialogService.h"
#include "support/BoxScript.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

// Works the dialog as the user does while it stands: types the name and Return into the file
// dialog, answers its question, and cancels the dialog when it stands again after a No.
class SaveDialogUser : public QObject {
public:
    SaveDialogUser(QString typed, QMessageBox::StandardButton answer) : typed_(std::move(typed)), answer_(answer) {
        connect(&timer_, &QTimer::timeout, this, [this] { step(); });
        timer_.start(20);
    }
    QStringList questions;
    bool typedName = false;

private:
    void step() {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            questions << box->text();
            QTest::mouseClick(box->button(answer_), Qt::LeftButton);
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            if (typedName) {
                dialog->reject(); // the user gives up after No
                return;
            }
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!name || !name->isVisible()) return;
            name->selectAll();
            QTest::keyClicks(name, typed_);
            typedName = true;
            // Return runs the question's own loop: pressed from outside this tick, so the ticks
            // go on while the question stands.
            QTimer::singleShot(0, name, [name] { QTest::keyClick(name, Qt::Key_Return); });
        }
    }
    QString typed_;
    QMessageBox::StandardButton answer_;
    QTimer timer_;
};

TEST(SaveDialog, ANameWithoutSuffixIsAskedAboutUnderItsRealName) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString existing = dir.filePath(QStringLiteral("report.pdf"));
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n");
    }
    // The desktop's own dialog, not the test's stand-in; the stand-in is back however the test ends.
    struct StandInBack {
        ~StandInBack() { testsupport::installStrictBoxes(); }
    } standInBack;
    dialogs::setFileHandler({});
    const struct {
        QMessageBox::StandardButton answer;
        QString chosen;
    } cases[] = {{QMessageBox::Yes, existing}, {QMessageBox::No, QString()}};
    for (const auto& c : cases) {
        SaveDialogUser user(QStringLiteral("report"), c.answer);
        const QString chosen = dialogs::getSaveFileName(nullptr, QStringLiteral("Print"), dir.filePath("Print.pdf"),
                                                        QStringLiteral("PDF (*.pdf)"), true, QStringLiteral("pdf"));
        EXPECT_TRUE(user.typedName);
        ASSERT_EQ(user.questions.size(), 1) << "no question about the existing file";
        const QString& question = user.questions.front();
        EXPECT_TRUE(question.contains(QStringLiteral("report.pdf"))) << question.toStdString();
        EXPECT_EQ(chosen, c.chosen);
    }
}

} // namespace
