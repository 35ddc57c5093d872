#pragma once
// The trip editor ("Trip Summary"): creates or edits one trip (title, first and last day, eight
// user items with their entries, memo) and its album through the album stage. The form only
// moves data between its controls and the trip core (TravelStore).
#include "morvane/editors/AlbumStage.h"
#include "morvane/editors/TravelStore.h"
#include "platform/sys/gui/DatePicker.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TMemIniFile;
class TRecordEditorHost;

namespace db {
class TTable;
}

class TTravelEditForm : public QDialog {
    Q_OBJECT
public:
    TTravelEditForm(TRecordEditorHost& host, QWidget* owner, db::TTable& travelTable, TMemIniFile& userCnf,
                    bool isNew);
    ~TTravelEditForm() override;

    QLineEdit* Title = nullptr;
    TDatePicker* StartDate = nullptr;
    TDatePicker* EndDate = nullptr;
    QComboBox* UArt[travel::ItemCount] = {};
    QComboBox* UArtCont[travel::ItemCount] = {};
    QPlainTextEdit* Memo = nullptr;
    QPushButton *btn_Ok = nullptr, *btn_Cancel = nullptr, *btn_Help = nullptr, *btn_Album = nullptr;
    QLabel *lbl_Title = nullptr, *lbl_Term = nullptr, *lbl_TermSep = nullptr, *lbl_Memo = nullptr;

    // The trip's ID after OK stored it; 0 when nothing was stored.
    int StoredId() const { return storedId_; }

    void btn_OkClick();
    void btn_AlbumClick();
    void btn_HelpClick();
    // Refills the entry list of item `index` (0..7) from its content file.
    void UArtChange(int index);
    void MemoChange();

    void done(int result) override;
    void reject() override;

private:
    void buildControls();
    void resetForm();
    travel::TTravelRecord collect() const;
    std::string uconfDir() const;

    TRecordEditorHost& host_;
    db::TTable& table_;
    TMemIniFile& userCnf_;
    bool isNew_;
    int storedId_ = 0;
    // The trip's memo could not be read and has not been typed in since.
    bool memoKept_ = false;
    album::TAlbumStage stage_;
};
