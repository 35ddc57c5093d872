/*
 * Builds the dialog that binds a watch ID to a user name in the register. The constructor lays out
 * the widgets and loads the diver list through the given loader, Ostrane's by default. It then
 * reads the register's count and the bound name to pick the add or rename state. The down button
 * copies the picked diver name into the edit field, cut to the register's byte limit. OK writes
 * the binding and, in the add state, counts the new entry; the caller reads State, Count and Name
 * after the dialog closes.
 */
#include "morvane/transfer/RecongAdd.h"

#include "common/Localestring.h"
#include "common/Qncommon.h"
#include "morvane/transfer/RecongFile.h"
#include "ostrane/Ostrane.h"
#include "platform/sys/Codepage.h"
#include "platform/sys/DelayLoad.h"
#include "platform/sys/Folders.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/gui/CodePageEntry.h"
#include "platform/sys/gui/DialogService.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using catalogue::kMsgCancel, catalogue::kMsgHelp, catalogue::kMsgOk;
constexpr int kMsgChangeUserName = 583, kMsgAddNewUserName = 584;
constexpr int kMaxDiverNames = 1000;
constexpr const char* kDiverList = "DIVER.LST";
constexpr const char* kHelpTopic = "QTNX.chm::/Watch/Watch.html#add_user";

} // namespace

// The open record's folder comes first; without a record, or when its folder is empty, the program
// folder's USERCONF is used.
std::string RecongUserConfFolder() {
    if (_QuenCommonData && !_QuenCommonData->UserConfFolder.empty()) return _QuenCommonData->UserConfFolder;
    return sys::iniFilePath(sys::programDir() + "/USERCONF");
}

std::vector<std::string> LoadLinesThroughOstrane(const std::string& path, int maxLines) {
    // Static, so the library is bound on the first call and kept for the rest of the process; proc
    // resolves LoadLineData by name.
    static sys::DelayLoad ostrane("libOstrane.so");
    std::vector<std::string> lines;
    ostrane.proc<LoadLineDataFn>("LoadLineData")(path.c_str(), maxLines, &lines);
    return lines;
}

TFormRecongAdd::TFormRecongAdd(QWidget* owner, const std::string& watchIdText, int /*mode*/, LineLoader loadLines)
    : QDialog(owner), watchId_(watchIdText) {
    setObjectName(QStringLiteral("FormRecongAdd"));
    if (_QuenCommonData) {
        QFont f = font();
        _QuenCommonData->ApplyFont(f);
        setFont(f);
    }
    EdtRecongName = new QLineEdit(this);
    EdtRecongName->setObjectName(QStringLiteral("EdtRecongName"));
    // Typing stops at the register's name limit, counted in code-page bytes, and at characters
    // the code page cannot hold.
    codepage::LimitTyping(EdtRecongName, static_cast<int>(recong::kMaxNameBytes));
    LbxDiverName = new QListWidget(this);
    LbxDiverName->setObjectName(QStringLiteral("LbxDiverName"));
    auto makeButton = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    BBtnDown = makeButton("BBtnDown", QStringLiteral("\u2193"));
    BtnOk = makeButton("BtnOk", LocaleText(kMsgOk));
    BtnOk->setDefault(true);
    BtnCancel = makeButton("BtnCancel", LocaleText(kMsgCancel));
    BtnHelp = makeButton("BtnHelp", LocaleText(kMsgHelp));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(EdtRecongName);
    layout->addWidget(BBtnDown, 0, Qt::AlignLeft);
    layout->addWidget(LbxDiverName);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    buttons->addWidget(BtnHelp);
    layout->addLayout(buttons);

    const std::string folder = RecongUserConfFolder();
    recongPath_ = recong::RecongPath(folder);
    diverListPath_ = sys::iniFilePath(folder + "/" + kDiverList);

    // An empty loader falls back to Ostrane; at most kMaxDiverNames (1000) names are asked for.
    const std::vector<std::string> names =
        (loadLines ? loadLines : LoadLinesThroughOstrane)(diverListPath_, kMaxDiverNames);
    for (const std::string& n : names) LbxDiverName->addItem(QString::fromStdString(n));
    // Selects the first name so the down button is usable at once whenever the list is not empty.
    if (LbxDiverName->count() > 0) LbxDiverName->setCurrentRow(0);

    // With an empty watch ID the register is not read and the title is not set, so the state stays
    // StateNone and the count stays 0.
    if (!watchId_.empty()) {
        count_ = recong::ReadCount(recongPath_);
        const std::string name = recong::ReadName(recongPath_, watchId_);
        // The register answers kUnknownWatch for an ID it does not hold; that means the add state,
        // starting from an empty name.
        if (name == recong::kUnknownWatch) {
            EdtRecongName->clear();
            state_ = StateAdd;
            setWindowTitle(LocaleText(kMsgAddNewUserName));
        } else {
            // Set as the register holds it; the limit applies to typing.
            EdtRecongName->setText(QString::fromStdString(name));
            state_ = StateRename;
            setWindowTitle(LocaleText(kMsgChangeUserName));
        }
    }

    connect(BtnOk, &QPushButton::clicked, this, &TFormRecongAdd::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TFormRecongAdd::BtnCancelClick);
    connect(BtnHelp, &QPushButton::clicked, this, &TFormRecongAdd::BtnHelpClick);
    connect(BBtnDown, &QPushButton::clicked, this, &TFormRecongAdd::BBtnDownClick);
    connect(LbxDiverName, &QListWidget::itemSelectionChanged, this, &TFormRecongAdd::LbxDiverNameClick);
    connect(EdtRecongName, &QLineEdit::textChanged, this, &TFormRecongAdd::EdtRecongNameChange);
    UpdateButtons();
}

// Closes any help window that BtnHelpClick opened.
TFormRecongAdd::~TFormRecongAdd() {
    if (_QuenCommonData) _QuenCommonData->CloseHelp();
}

std::string TFormRecongAdd::Name() const { return EdtRecongName->text().toStdString(); }

void TFormRecongAdd::UpdateButtons() {
    // Down needs a current, selected diver name; OK needs a non-empty name, the same check that
    // BtnOkClick repeats.
    BBtnDown->setEnabled(LbxDiverName->currentRow() >= 0 && !LbxDiverName->selectedItems().isEmpty());
    BtnOk->setEnabled(!EdtRecongName->text().isEmpty());
}

void TFormRecongAdd::LbxDiverNameClick() { UpdateButtons(); }
void TFormRecongAdd::EdtRecongNameChange() { UpdateButtons(); }

void TFormRecongAdd::BBtnDownClick() {
    const QListWidgetItem* item = LbxDiverName->currentItem();
    if (!item) return;
    // A diver name may be longer than a register name: it is cut, never split in a character.
    EdtRecongName->setText(
        QString::fromStdString(sys::cutUtf8ToAnsiBytes(item->text().toStdString(), recong::kMaxNameBytes)));
}

void TFormRecongAdd::BtnOkClick() {
    if (EdtRecongName->text().isEmpty()) return;
    // Failed writes are not reported; the binding is asked for again next time.
    recong::WriteBinding(recongPath_, watchId_, Name(), state_ == StateAdd, count_);
    if (state_ == StateAdd) ++count_;
    done(dialogs::mrOk);
}

void TFormRecongAdd::BtnCancelClick() { done(dialogs::mrCancel); }

void TFormRecongAdd::BtnHelpClick() {
    if (_QuenCommonData) _QuenCommonData->ShowHelp(kHelpTopic);
}

// Any result other than OK, including closing the window, is reported as Cancel.
void TFormRecongAdd::done(int result) { QDialog::done(result == dialogs::mrOk ? dialogs::mrOk : dialogs::mrCancel); }
