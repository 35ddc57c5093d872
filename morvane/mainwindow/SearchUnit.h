#pragma once
// The search dialog: the user sets conditions for the log list, and OK writes them into
// section [Search] of the in-memory "USER.CNF"; the main window then loads them and switches
// the search on. The dialog always opens empty. The caller shows it through dialogs::exec.
#include "morvane/core/SearchConditions.h"
#include "platform/sys/gui/DatePicker.h"

#include <QDialog>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TMainServices;
class TMemIniFile;

class TSearchForm : public QDialog {
    Q_OBJECT
public:
    // `owner` is the main window; `userCnf` its in-memory "USER.CNF", whose folder also holds
    // the item lists "POINT.LST" and "DIVER.LST".
    TSearchForm(QWidget* owner, TMemIniFile& userCnf, TMainServices& services);
    ~TSearchForm() override;

    QLabel *lbl_TermLabel, *lbl_TermBar;
    QCheckBox *StartDateCheck, *EndDateCheck;
    TDatePicker *StartDate, *EndDate;
    QLabel *lbl_DiveNo, *lbl_DiveNoBar;
    QLineEdit *DiveNoStart, *DiveNoEnd;
    QComboBox* UnitCombo;
    QLabel *lbl_Diver, *lbl_DService, *lbl_Location, *lbl_Point, *lbl_Guide, *lbl_Buddy, *lbl_Suit, *lbl_Inner,
        *lbl_TankMaterial, *lbl_Equipment, *lbl_Weather, *lbl_Style, *lbl_WaterBody, *lbl_SeaCondition;
    QComboBox *Diver, *DService, *Location, *Point, *Guide, *Buddy, *Suit, *Inner, *TankMaterial, *Equipment,
        *Weather, *Style1, *Style2, *SeaCond;
    QLabel *lbl_DiveType, *lbl_Nitrox;
    QComboBox *DiveTypeCombo, *NitroxCombo;
    QLabel *lbl_O2Percent, *lbl_PercentUnit;
    QLineEdit* O2Percent;
    QGroupBox* UserArtticleGroup;
    QLabel* lbl_Keyword;
    QLineEdit *Keyword1, *Keyword2;
    QLabel *lbl_DiveTime, *lbl_MinuteUnit, *lbl_MaxDepth, *lbl_LengthUnit1, *lbl_AveDepth, *lbl_LengthUnit2,
        *lbl_Temperature, *img_TempUnit1, *lbl_MinWater, *img_TempUnit2, *lbl_VisibilityH, *lbl_LengthUnit3,
        *lbl_VisibilityV, *lbl_LengthUnit4;
    QLineEdit *DiveTime, *MaxDepth, *AveDepth, *Temperature, *MinWater, *VisibilityH, *VisibilityV;
    QPushButton *btn_O2PercentMode, *btn_DiveTimeMode, *btn_MaxDepthMode, *btn_AveDepthMode, *btn_TempMode,
        *btn_MinWaterMode, *btn_VisibilityHMode, *btn_VisibilityVMode;
    QPushButton *btn_Ok, *btn_Cancel, *btn_Help;

    // A mode button's compare mode: search::kAndAbove, kAndBelow or kOnly.
    static int ModeOf(const QPushButton* button);

    // Event handlers.
    void btn_ModeClick(QPushButton* button);
    void UnitComboChange();
    void btn_OkClick();
    void StartDateChange();
    void EndDateChange();
    void LocationChange();
    void btn_HelpClick();
    // The exit check of one number edit: true when its text passes; otherwise message 505 and
    // the focus back in the edit.
    bool EditExit(QLineEdit* edit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void SetCaptions();
    void FillChoices();
    void FillListCombos();
    void ShowUnitLabels();
    search::EntryRule RuleOf(const QLineEdit* edit) const;
    // The check of the OK path: message 505 under the application title, the focus to the edit.
    bool CheckOnOk(QLineEdit* edit);
    std::string UserConfFolder() const;

    TMemIniFile& userCnf_;
    TMainServices& services_;
    std::vector<QLineEdit*> checkedEdits_;
};
