#pragma once
// The column chooser: which captioned fields of the log table the log list shows, and in which
// order. The choice goes to "USER.CNF" [Default] `List Column Array` as the fields' ordinals
// among the captioned fields; the caller rebuilds the list after OK.
#include <QDialog>
#include <QStringList>
#include <string>
#include <vector>

class QListWidget;
class QPushButton;
class QToolButton;
class TMainForm;

namespace colsel {

// The catalogue caption of each captioned log field, by ordinal (49 of them).
const std::vector<int>& CaptionIds();

// The ordinals of a `List Column Array` text, as the log list reads it: the list ends at an
// empty or non-numeric entry and at one outside the field table; ordinals of no captioned
// field are left out; entries after the 49th are ignored.
std::vector<int> ParseColumnArray(const std::string& text);

// "3,0,2".
std::string ComposeColumnArray(const std::vector<int>& ordinals);

} // namespace colsel

class TColSelForm : public QDialog {
    Q_OBJECT
public:
    explicit TColSelForm(TMainForm* owner);
    ~TColSelForm() override;

    QListWidget* ColumnListBox = nullptr; // hidden fields, sorted by caption
    QListWidget* SelectListBox = nullptr; // shown fields, in display order
    QPushButton *RMoveButton = nullptr, *LMoveButton = nullptr;
    QToolButton *BBtnCUp = nullptr, *BBtnCDown = nullptr;
    QPushButton *OkButton = nullptr, *CancelButton = nullptr, *HelpButton = nullptr, *btn_Reset = nullptr;

    // The captions of the captioned fields; a caption's position is its ordinal.
    QStringList AllCaptions;

    void ListBoxClick();
    void RMoveButtonClick();
    void LMoveButtonClick();
    void BBtnCUpClick();
    void BBtnCDownClick();
    void OkButtonClick();
    void btn_ResetClick();
    void HelpButtonClick();

private:
    void UpdateButtons();
    void MoveSelected(QListWidget* from, QListWidget* to);
    void MoveCurrent(int step);

    TMainForm* owner_;
};

// The column chooser while it stands, else null.
extern TColSelForm* ColSelForm;
