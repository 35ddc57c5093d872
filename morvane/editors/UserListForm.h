#pragma once
// The common body of the three item-list dialogs (user articles, trip items, dive locations):
// an item list with the entries of its current item, kept in a TListConfItem, and the default
// item and entry pairs that new records start with. The lists are written through the list
// component and the defaults into "USER.CNF" through the settings library, both only on OK.
// Each dialog (TFormConfItem, TFormTravelDiary, TFormUConfPoint) only states how it differs.
#include "morvane/formats/ListConfItem.h"
#include "platform/sys/gui/DialogService.h"

#include <QComboBox>
#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

// The modal result of a dialog that could not start or could not save.
using dialogs::mrAbort;

// What sets one item-list dialog apart.
struct UserListSpec {
    ListConfFiles Files;
    int CaptionId;                // form caption and caption of its messages
    int ItemLabelId, EntryLabelId;
    int MaxItems, MaxEntries;     // the buttons' and the move check's limits
    int NameLength, EntryLength;  // text entry limits (code-page bytes)
    int DefaultItemLength, DefaultEntryLength;
    int DefaultPairs;
    bool HasCommon;               // "[Common]" is the fixed first item
    const char* HelpTopic;
    // Index-data sections "1" .. DefaultPairs, or, with PointDefaults, [Default] "Location"
    // and "Point".
    const char* ItemSection;
    const char* EntrySection;
    bool PointDefaults;
};

// A combo box that tells before it drops down, so its choices can be refreshed.
class TDropDownCombo : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    std::function<void()> OnDropDown;
    void showPopup() override;
};

class TUserListForm : public QDialog {
    Q_OBJECT
public:
    ~TUserListForm() override;

    // Shows the dialog modally; a dialog that could not start gives mrAbort without showing.
    int Execute();
    // The result of opening: 0, or mrAbort when a message ended it.
    int StartResult() const { return startResult_; }
    int exec() override;

    QGroupBox* GrpRegist;
    QLabel* LblRItem;
    QListWidget* LBoxItem;
    QPushButton *BtnIAdd, *BtnIMod, *BtnIDel, *BBtnIUp, *BBtnIDown;
    QLabel* LblRCont;
    QListWidget* LBoxCont;
    QPushButton *BtnCAdd, *BtnCMod, *BtnCDel, *BtnCMove, *BBtnCUp, *BBtnCDown;
    QGroupBox* GrpDefault = nullptr; // the location dialog keeps its pair inside GrpRegist
    QLabel* LblDItem;
    QLabel* LblDCont;
    std::vector<TDropDownCombo*> CBoxDI; // default item of pair n
    std::vector<TDropDownCombo*> CBoxDC; // default entry of pair n
    QPushButton *BtnOk, *BtnCancel, *BtnHelp;

    std::string ConfDir;
    TListConfItem ConfList;

    // Handlers.
    void LBoxItemClick();
    void LBoxContClick();
    void BtnIAddClick();
    void BtnIModClick();
    void BtnIDelClick();
    void BBtnIUpClick();
    void BBtnIDownClick();
    void BtnCAddClick();
    void BtnCModClick();
    void BtnCDelClick();
    void BtnCMoveClick();
    void BBtnCUpClick();
    void BBtnCDownClick();
    void CBoxDIDropDown(int pair);
    void CBoxDCDropDown(int pair);
    void BtnOkClick();
    void BtnCancelClick();
    void BtnHelpClick();
    void reject() override;

    // UpdateContentList's modes besides a row to select (0 and up) and -1 (refill, none selected).
    static constexpr int kContentClear = -3;
    static constexpr int kContentClick = -2;
    void UpdateItemList(int index, bool clickMode = false);
    void UpdateContentList(int index);

protected:
    TUserListForm(QWidget* owner, const UserListSpec& spec);

private:
    void build();
    void FormCreate();
    void readDefaults();
    bool writeDefaults();
    int itemChoices(int pair); // fills the item combo of the pair; the matched item or -1
    QString entryCaption(QPushButton* button, QLabel* label) const;
    bool askText(QPushButton* button, QLabel* label, const QString& text, int maxLength, std::string& out);

    UserListSpec spec_;
    int startResult_ = 0;
};
