#pragma once
// Stands in for the text boxes of an ANSI Windows program: what the user types into a box whose
// text is stored as code-page bytes is held to that store while it is typed. A character the
// code page cannot hold, or text past the byte limit, is refused at the key; a paste keeps what
// fits. Each refusal beeps and says why in a small notice below the box, so nothing is lost
// behind the user's back on OK. Texts the program puts into a box (a loaded record, a pick-list
// choice) are shown as they are; only the user's own typing is judged.
#include <QPlainTextEdit>
#include <QString>

class QComboBox;
class QLineEdit;

namespace codepage {

enum class Refusal { None, CannotHold, TooLong };

// What an edit from `before` to `after` may keep: the inserted part without the characters the
// code page cannot hold, cut so that the whole text takes at most maxBytes bytes (line breaks
// count as CR LF when crlf is set). Removing text is always allowed, also from a text that was
// longer than the limit when it was loaded.
struct Fitted {
    QString text;              // the text the box keeps
    int from = 0, to = 0;      // the inserted range in `after`
    QString kept;              // what of that range stays
    Refusal refusal = Refusal::None;
};
Fitted FitEdit(const QString& before, const QString& after, int maxBytes, bool crlf);

// The code-page bytes a text takes in the store.
int StoredBytes(const QString& text, bool crlf);

// Holds typing into a one-line box, or into an editable combo box, to maxBytes code-page bytes.
void LimitTyping(QLineEdit* box, int maxBytes);
void LimitTyping(QComboBox* box, int maxBytes);

// The notice a refusal shows, in the user's language. Its texts belong to the message
// catalogue, which hands them over through SetRefusalTexts when it is linked in.
QString RefusalText(Refusal why);
using RefusalTexts = QString (*)(Refusal why);
void SetRefusalTexts(RefusalTexts texts);
// Beeps and shows the notice below the box for a few seconds. The notice is a child of the
// box's window named NoticeName.
void ShowRefusal(QWidget* box, Refusal why);
inline constexpr const char* NoticeName = "CodePageNotice";

} // namespace codepage

// A memo held to a byte limit of the code page (0: no limit); its line breaks are stored as
// CR LF and count two bytes each.
class TCodePageMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TCodePageMemo(QWidget* parent = nullptr);
    void SetByteLimit(int maxBytes) { maxBytes_ = maxBytes; }
    int ByteLimit() const { return maxBytes_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Runs one edit of the user's and takes back what the store cannot keep.
    template <class Edit> void judged(Edit&& edit);
    int maxBytes_ = 0;
};
