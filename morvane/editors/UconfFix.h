#pragma once
// TFormUConfFix: the fixed choice lists the log editor offers, the diver names of "DIVER.LST"
// and the defaults a new log starts with. The lists live in the dialog until OK, which writes
// only what was changed, in a fixed order, and stops at the first failure; what was written
// before it stays. The reading and writing rules are fixedchoice's and diverlist's.
#include "morvane/editors/UserListForm.h"

#include <QDialog>
#include <array>
#include <memory>
#include <string>
#include <vector>

class QButtonGroup;
class QGroupBox;
class QListWidget;
class QPushButton;
class QTabWidget;
class TMemIniFile;

class TFormUConfFix : public QDialog {
    Q_OBJECT
public:
    // Index of each list in Lists, in page order.
    enum ListIndex { kDiver, kWeather, kTank, kDServe, kAccess, kWaterBody, kSeaCond, kSuit, kInner, kMaterial, kListCount };
    // Index of each default combo in DefaultCombos.
    enum ComboIndex { kCDiver, kCBuddy, kCGuide, kCDServe, kCAccess, kCWaterBody, kCSuit, kCInner, kComboCount };
    // The three radio groups.
    enum RadioIndex { kDiveType, kUnit, kDiveKind, kRadioCount };

    // Reads "USER.CNF" and "DIVER.LST"; a failure shows its message and leaves StartResult mrAbort.
    explicit TFormUConfFix(QWidget* owner);
    ~TFormUConfFix() override;

    // Shows the dialog modally; a dialog that could not start gives mrAbort without showing.
    int Execute();
    int StartResult() const { return startResult_; }
    int exec() override;

    QTabWidget* PageControl;
    QWidget *SheetNewLogDefault, *SheetDiver, *SheetWeather, *SheetTank, *SheetDServe, *SheetStyle, *SheetSeaCond,
        *SheetSuitInner, *SheetMaterial;
    QGroupBox *GbxAccess, *GbxWaterBody, *GbxSuit, *GbxInner;
    // DefaultDiveType, DefaultUnit, DefaultDiveKind: their boxes and button groups (ids = item index).
    std::array<QGroupBox*, kRadioCount> RadioBoxes{};
    std::array<QButtonGroup*, kRadioCount> Radios{};
    std::array<QListWidget*, kListCount> Lists{};
    std::array<TDropDownCombo*, kComboCount> DefaultCombos{};
    QPushButton *BtnAdd, *BtnMod, *BtnDel, *BBtnUp, *BBtnDown, *BtnOk, *BtnCancel, *BtnHelp;

    // The radio group's shown item index, and a user's click on an item.
    int RadioIndexOf(RadioIndex group) const;
    void ClickRadio(RadioIndex group, int item);

    // Handlers.
    void SheetShow(int page);
    void SheetNewLogDefaultShow();
    void SheetNewLogDefaultHide();
    void LBoxEnter(int list);
    void LBoxClick(int list);
    void BtnAddClick();
    void BtnModClick();
    void BtnDelClick();
    void BBtnUpClick();
    void BBtnDownClick();
    void CBoxDiverDown(int combo);
    void CBoxChange();
    void BtnOkClick();
    void BtnCancelClick();
    void BtnHelpClick();
    void reject() override;

    // The list the buttons act on; -1 before any list was entered.
    int CurrentList() const { return current_; }
    const std::vector<std::string>& Entries(int list) const { return entries_[static_cast<size_t>(list)]; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void FormCreate();
    void showRadios(int diveType, int unit, int diveKind);
    void fillList(int list, int select);
    void updateButtons();
    void applyDiveKindRule();
    bool askText(QPushButton* button, const QString& text, std::string& out);
    bool saveCnf();

    std::string confDir_;
    std::unique_ptr<TMemIniFile> cnf_;
    std::array<std::vector<std::string>, kListCount> entries_;
    std::array<QString, kListCount> listCaptions_;
    std::array<bool, kRadioCount> radioChanged_{};
    std::array<bool, kListCount> listChanged_{};
    std::array<bool, kComboCount> comboChanged_{};
    int current_ = -1;
    int shownPage_ = -1;
    bool loading_ = true;
    int startResult_ = 0;
};
