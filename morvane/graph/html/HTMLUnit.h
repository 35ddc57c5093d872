#pragma once
// THTMLForm ("HTMLForm"): the HTML dialog. Title, contents (Log or Trip Summary, Graph,
// Album), the layouts that fit them, the background (none, a colour, a picture) and Save,
// Preview, Cancel, Help. It only moves choices between its widgets and the page writer
// (HTMLWriter.h); it runs inside an open common-data record, whose folders and language it
// uses.
#include "common/OutputRecords.h"
#include "morvane/graph/html/HTMLTable.h"
#include "morvane/graph/html/HTMLWriter.h"

#include <QColor>
#include <QDialog>
#include <QSize>
#include <map>
#include <string>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QWidget;
struct CommonData;

class THTMLForm : public QDialog {
    Q_OBJECT
public:
    // records: count _tagDIVELOGSTRUCT logs (kind 0) or one _tagTRAVELLOGSTRUCT (kind 1); they
    // stay the caller's and must outlive the dialog. data: the open record (null: the one
    // _QuenCommonData points to).
    THTMLForm(QWidget* owner, int count, const void* records, int kind, const CommonData* data = nullptr);
    ~THTMLForm() override;

    // The chosen layout, 0 when none.
    int Layout = 0;
    int RecordCount = 0;
    int RecordKind = 0;
    int BackImageWidth = 73, BackImageHeight = 73;
    std::string PreviewDir;
    std::string BackPicturePath;
    html::HTMLLabels Labels;

    // Writes the page to path, or the preview page for an empty path; shows the failure's
    // message. True when the page was written completely.
    bool WritePage(const std::string& path);
    // What the page writer gets from the dialog's current state.
    html::HTMLPageInput PageInput() const;
    // The file name the save dialog suggests.
    std::string SuggestedFileName() const;
    // The page file written for a name the user typed: one that does not end in ".htm" or
    // ".html" gets ".htm" added, as a name with a dot of its own ("Red Sea 2.5") would else be
    // written without it.
    static QString PageFileName(const QString& typed);
    // The shown layout panels, in order; the selected one is the one Layout names.
    std::vector<int> ShownLayouts() const;
    // The preview box size of a background picture of w x h in a box of W x H.
    static QSize BackImageBox(int w, int h, int W, int H);

    // Published handlers.
    void CheckBoxClick();
    void LayoutClick(int code);
    void NothingRadioButtonClick();
    void ColorRadioButtonClick();
    void PictureRadioButtonClick();
    void ColorButtonClick();
    void PictureButtonClick();
    void SaveButtonClick();
    void PreviewBtnClick();
    void CancelButtonClick();
    void HelpButtonClick();

    QLineEdit* TitleEdit = nullptr;
    QCheckBox *LogCheckBox = nullptr, *GraphCheckBox = nullptr, *PictureCheckBox = nullptr;
    QWidget* SelectScrollBox = nullptr;
    QRadioButton *NothingRadioButton = nullptr, *ColorRadioButton = nullptr, *PictureRadioButton = nullptr;
    QPushButton *ColorButton = nullptr, *PictureButton = nullptr;
    QFrame* BackColorPanel = nullptr;
    QLabel* BackImage = nullptr;
    QPushButton *SaveButton = nullptr, *PreviewBtn = nullptr, *CancelButton = nullptr;
    QToolButton* HelpButton = nullptr;
    QColor BackColor = Qt::white;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::string Message(int id) const;
    QString Text(int id) const;
    void BuildControls();
    void FormCreate();
    void HideLayouts();
    void ShowLayouts();
    void SelectPanel(int code);
    bool HasGraphPictures() const;
    bool HasAlbumItems() const;
    void ShowMessageBox(int id);

    const CommonData* data_ = nullptr;
    int lcid_ = 1033;
    const _tagDIVELOGSTRUCT* logs_ = nullptr;
    const _tagTRAVELLOGSTRUCT* trip_ = nullptr;
    std::map<int, QFrame*> panels_;
    std::vector<int> shown_;
};
