#pragma once
// Every modal dialog and every file or folder dialog of the program is run through here, so
// tests can answer them: the dialog runs its real exec() and event loop, and from inside that
// loop a handler gets the dialog (built, filled and shown), works its widgets, and returns the
// result the dialog ends with.
#include <QString>
#include <functional>

class QDialog;
class QWidget;

namespace dialogs {

// Result of a modal form, with the platform's values.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrAbort = 3;
constexpr int mrYes = 6;
constexpr int mrNo = 7;

using ModalHandler = std::function<int(QDialog&)>;

// Shows the dialog modally and returns its result (QDialog::exec's value; with a handler, the handler's).
int exec(QDialog& dialog);
void setModalHandler(ModalHandler handler);
bool hasModalHandler();

enum class FileKind { Open, Save, Folder };

struct FileRequest {
    FileKind kind;
    QString caption;
    QString directory;
    QString filter;
    // Save: the dialog asks before an existing file is chosen (false when the caller asks).
    bool confirmOverwrite = true;
    // Save: the suffix (without its dot) the dialog gives a name typed without one, before it
    // asks about an existing file.
    QString defaultSuffix;
};

// Returns the chosen path, or an empty text when cancelled.
using FileHandler = std::function<QString(const FileRequest&)>;

QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter);
// confirmOverwrite false: the caller asks its own question about an existing file. A name
// typed without a suffix gets defaultSuffix (when given) before the dialog looks for it.
QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                        bool confirmOverwrite = true, const QString& defaultSuffix = QString());
QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir);
void setFileHandler(FileHandler handler);
// The handler in place (empty: the platform's own file dialogs).
FileHandler fileHandler();

} // namespace dialogs
