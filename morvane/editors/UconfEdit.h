#pragma once
// TFormUConfEdit: the one-line text entry of the item-list dialogs and the fixed-data editor.
// What it returns must fit the 8-bit files the lists are kept in: only characters the ANSI code
// page holds can be typed, and the limit counts code-page bytes.
#include <QDialog>
#include <string>

class QLineEdit;
class QPushButton;

namespace uconfedit {

// The text as its code-page form cut to maxBytes (never inside a double-byte character),
// back in UTF-8; a character the code page cannot hold becomes '?'.
std::string CutToCodePage(const std::string& utf8, int maxBytes);

} // namespace uconfedit

class TFormUConfEdit : public QDialog {
    Q_OBJECT
public:
    TFormUConfEdit(QWidget* owner, const QString& caption, const QString& text, int maxLength);

    QLineEdit* EditContent;
    QPushButton* BtnOk;
    QPushButton* BtnCancel;

    void EditContentChange();
    void BtnOkClick();
    void BtnCancelClick();

    // The text of EditContent (UTF-8).
    std::string Text() const;

    // Escape and the close box give Cancel.
    void reject() override;

private:
    int maxLength_;
};
