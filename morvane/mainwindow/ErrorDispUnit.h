#pragma once
// The dive-error dialog: one line per dive error of the log shown in the log panel.
#include <QDialog>
#include <vector>

class QPlainTextEdit;
class QPushButton;

namespace diveerror {

// The error bits the dialog lists; the main window enables its dive-error action only for them.
constexpr int kShownBits = 0x181F;

// The catalogue messages of the set error bits, in the order the dialog lists them.
std::vector<int> ErrorMessageIds(int flags);

} // namespace diveerror

class TErrorDispForm : public QDialog {
    Q_OBJECT
public:
    explicit TErrorDispForm(QWidget* owner);
    ~TErrorDispForm() override;

    QPlainTextEdit* Memo = nullptr;
    QPushButton* OkButton = nullptr;

    void SetErrorFlags(int flags);
    void OkButtonClick();
};

// The dive-error dialog while it stands, else null.
extern TErrorDispForm* ErrorDispForm;
