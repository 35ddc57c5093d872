#include "platform/sys/gui/DialogService.h"

#include <QDialog>
#include <QFileDialog>
#include <QTimer>

namespace dialogs {
namespace {
// Never destroyed: any module may still open a dialog while the process ends.
ModalHandler& modalRef() {
    static ModalHandler* handler = new ModalHandler();
    return *handler;
}
FileHandler& fileRef() {
    static FileHandler* handler = new FileHandler();
    return *handler;
}
} // namespace

int exec(QDialog& dialog) {
    if (!modalRef()) return dialog.exec();
    // The dialog's own exec() runs, with its nested event loop; the handler acts from inside
    // that loop once the dialog stands, and its result ends the dialog. A dialog whose exec()
    // returns without a loop never reaches the handler.
    QTimer act;
    act.setSingleShot(true);
    QObject::connect(&act, &QTimer::timeout, &dialog, [&dialog] {
        const ModalHandler handler = modalRef();
        const int r = handler ? handler(dialog) : int(mrCancel);
        if (dialog.isVisible()) dialog.done(r);
        // A click of the handler may have ended the dialog already; the handler's result stands.
        dialog.setResult(r);
    });
    act.start(0);
    return dialog.exec();
}

void setModalHandler(ModalHandler handler) { modalRef() = std::move(handler); }
bool hasModalHandler() { return static_cast<bool>(modalRef()); }
void setFileHandler(FileHandler handler) { fileRef() = std::move(handler); }
FileHandler fileHandler() { return fileRef(); }

QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) {
    if (fileRef()) return fileRef()(FileRequest{FileKind::Open, caption, dir, filter, true, QString()});
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                        bool confirmOverwrite, const QString& defaultSuffix) {
    if (fileRef())
        return fileRef()(FileRequest{FileKind::Save, caption, dir, filter, confirmOverwrite, defaultSuffix});
    if (defaultSuffix.isEmpty()) {
        const QFileDialog::Options options =
            confirmOverwrite ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite;
        return QFileDialog::getSaveFileName(parent, caption, dir, filter, nullptr, options);
    }
    // The static call has no default suffix: without it the overwrite question would be asked
    // about the name as typed, not about the file that is then written.
    QFileDialog dialog(parent, caption, dir, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !confirmOverwrite);
    dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted) return QString();
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.front();
}

QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir) {
    if (fileRef()) return fileRef()(FileRequest{FileKind::Folder, caption, dir, QString(), true, QString()});
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

} // namespace dialogs
