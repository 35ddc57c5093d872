/*
 * Runs the import dialog. Each change in the folder list re-reads the source folder's marker files
 * into SourceFolder and SourceKind, and enables OK only for a recognised kind. OK creates the
 * import store, opens a TCopyForm, and builds a TImportSession whose ImportUi callbacks send
 * boxes, messages and progress to that window. It then compares free space on the log folder's
 * volume with the source's size plus its album writes. After a Yes to the kind's question it runs
 * the matching importer and records OK. The copy window and the session are torn down before the
 * dialog closes.
 */
#include "morvane/transfer/ImpUnit.h"

#include "common/Localestring.h"
#include "common/Qncommon.h"
#include "morvane/core/Managedirunit.h"
#include "morvane/transfer/CopyUnit.h"
#include "platform/db/Table.h"
#include "platform/sys/FileNames.h"
#include "platform/sys/Folders.h"
#include "platform/sys/gui/DialogService.h"
#include "platform/sys/gui/MessageBoxService.h"
#include "platform/sys/gui/Pump.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStorageInfo>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {
using catalogue::kMsgCancel, catalogue::kMsgHelp, catalogue::kMsgOk;
constexpr int kMsgImportTo = 366;
constexpr int kMsgMyDocuments = 451;
constexpr int kMsgNotEnoughSpace = 494;
constexpr int kMsgImportingData = 600;
constexpr const char* kHelpTopic = "QTNX.chm::/Import/Import.html";

// True only when a case-insensitive match for name exists in folder and is a regular file: a
// subfolder with the marker's name does not count, and an error reading its status gives false.
bool hasFile(const std::string& folder, const char* name) {
    const auto found = sys::findNoCase(folder, name);
    std::error_code ec;
    return found && fs::is_regular_file(*found, ec);
}

// Looks for any entry whose name ends in ".log" in any letter case. An unreadable folder, or an
// error while iterating, ends the scan with false.
bool hasLogFile(const std::string& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The size check keeps substr from starting before the name: "a.LOG" is matched by its
        // last four characters.
        if (name.size() >= 4 && sys::equalsNoCase(std::string_view(name).substr(name.size() - 4), ".log")) return true;
    }
    return false;
}

// The common-data record's log folder comes first. Without a record, the log table's database name
// serves as the folder, and with neither the result is empty.
std::string logFolder(const TImpForm& form) {
    if (_QuenCommonData) return _QuenCommonData->LogFolder;
    return form.LogTable ? form.LogTable->DatabaseName() : std::string();
}
} // namespace

// An empty path is kNone without touching the file system.
int DetectSourceKind(const std::string& folder) {
    if (folder.empty()) return importkind::kNone;
    if (hasFile(folder, "ExpNx.nxe")) return importkind::kExchange;
    if (hasFile(folder, "logtable.csv")) return importkind::kVer2;
    // The 2001 kind needs both its CSV and a .log file, so a folder holding only LOG2001.CSV falls
    // through to the Ver.1 and DOS markers.
    if (hasFile(folder, "LOG2001.CSV") && hasLogFile(folder)) return importkind::kQT2001;
    if (hasFile(folder, "CNTWGM.CCC")) return importkind::kVer1;
    if (hasFile(folder, "CNTHGM.CCC")) return importkind::kDos;
    return importkind::kNone;
}

int SourceKindMessage(int kind) {
    switch (kind) {
    case importkind::kExchange: return 389;
    case importkind::kVer2: return 391;
    case importkind::kQT2001: return 390;
    case importkind::kVer1: return 392;
    case importkind::kDos: return 393;
    // kNone, or any value that is not a single known kind, gives 0.
    default: return 0;
    }
}

QString NotEnoughSpaceText(const std::string& logFolder, std::int64_t need) {
    // Ceiling division to whole KiB: a need of 1025 gives 1 + 1 = 2, and 2048 gives exactly 2.
    std::int64_t kb = need / 1024 + (need % 1024 ? 1 : 0);
    // A need of zero or less would give 0 or a negative count, so the text shows at least 1.
    if (kb < 1) kb = 1;
    QString text = LocaleText(kMsgNotEnoughSpace);
    // The volume named is the root path of the storage that holds logFolder.
    const QString volume = QStorageInfo(QString::fromStdString(logFolder)).rootPath();
    // Only the first %s gets the volume, and only the first %d gets the KiB count.
    text.replace(text.indexOf(QLatin1String("%s")), 2, volume);
    text.replace(text.indexOf(QLatin1String("%d")), 2, QString::number(kb));
    return text;
}

TImpForm::TImpForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("ImpForm"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(403, 297);
    if (_QuenCommonData) {
        QFont f = font();
        _QuenCommonData->ApplyFont(f);
        setFont(f);
    }
    SelectPathLabel = new QLabel(this);
    DriveComboBox = new QComboBox(this);
    DirectoryListBox = new TDirectoryListBox(this);
    DirectoryListBox->setObjectName(QStringLiteral("DirectoryListBox"));
    OkButton = new QPushButton(this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    CancelButton = new QPushButton(this);
    btnMyDoc = new QPushButton(this);
    HelpButton = new QPushButton(this);
    // With autoDefault off, no button becomes the dialog's default just by taking focus.
    for (auto* b : {OkButton, CancelButton, btnMyDoc, HelpButton}) b->setAutoDefault(false);
    statusBar = new QStatusBar(this);
    statusBar->setSizeGripEnabled(false);

    auto* buttons = new QVBoxLayout;
    for (auto* b : {OkButton, CancelButton, btnMyDoc, HelpButton}) buttons->addWidget(b);
    buttons->addStretch();
    auto* left = new QVBoxLayout;
    left->addWidget(SelectPathLabel);
    left->addWidget(DriveComboBox);
    left->addWidget(DirectoryListBox);
    auto* row = new QHBoxLayout;
    row->addLayout(left, 1);
    row->addLayout(buttons);
    auto* top = new QVBoxLayout(this);
    top->addLayout(row, 1);
    top->addWidget(statusBar);

    // Only volumes that are both valid and ready are listed, each with its root path as both its
    // text and its data.
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady()) DriveComboBox->addItem(volume.rootPath(), volume.rootPath());
    // Picking a drive moves the folder list to that drive's root; an item with an empty root is
    // ignored.
    connect(DriveComboBox, &QComboBox::activated, this, [this](int index) {
        const QString root = DriveComboBox->itemData(index).toString();
        if (!root.isEmpty()) DirectoryListBox->SetDirectory(root.toStdString());
    });
    connect(DirectoryListBox, &TDirectoryListBox::Changed, this, [this] { DirectoryListBoxChange(); });
    connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
    connect(btnMyDoc, &QPushButton::clicked, this, [this] { btnMyDocClick(); });
    connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });
    // FormCreate runs last, after every widget exists and every signal is connected.
    FormCreate();
}

// Closes any help window the dialog opened through the common-data record.
TImpForm::~TImpForm() {
    if (_QuenCommonData) _QuenCommonData->CloseHelp();
}

void TImpForm::FormCreate() {
    setWindowTitle(LocaleText(importmsg::kCaptionImportLog));
    SelectPathLabel->setText(LocaleText(kMsgImportTo));
    OkButton->setText(LocaleText(kMsgOk));
    CancelButton->setText(LocaleText(kMsgCancel));
    HelpButton->setText(LocaleText(kMsgHelp));
    btnMyDoc->setText(LocaleText(kMsgMyDocuments));
    // OK stays off until a folder of a known kind is selected.
    OkButton->setEnabled(false);
    // The list opens at the current folder, or at the program folder when there are no
    // documents; a folder removed meanwhile gives way to its nearest parent that is left.
    std::string start = sys::currentFolder();
    if (dirselect::MyDocumentsFolder().empty())
        start = _QuenCommonData ? _QuenCommonData->ProgramFolder : sys::programDir();
    DirectoryListBox->SetDirectory(sys::nearestExistingFolder(start));
}

// FormActivate runs on the first show only; later shows keep the current folder and status text.
void TImpForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!activated_) FormActivate();
}

void TImpForm::FormActivate() {
    activated_ = true;
    // Detection runs here as well as on Changed, so the start folder set in FormCreate is
    // classified before the user does anything.
    DirectoryListBoxChange();
    // The keyboard starts on the folder in use, as in the folder chooser: in the drive list the
    // first arrow key would leave the folder for another volume's root.
    DirectoryListBox->setFocus(Qt::OtherFocusReason);
}

// Every change checks the disk again, so a marker file written or removed in the meantime is
// noticed at the next change.
void TImpForm::DirectoryListBoxChange() {
    SourceFolder = DirectoryListBox->Directory();
    SourceKind = DetectSourceKind(SourceFolder);
    OkButton->setEnabled(SourceKind != importkind::kNone);
    if (SourceKind != importkind::kNone) statusBar->showMessage(LocaleText(SourceKindMessage(SourceKind)));
    else statusBar->clearMessage();
}

// Without a documents folder the click does nothing.
void TImpForm::btnMyDocClick() {
    const std::string docs = dirselect::MyDocumentsFolder();
    if (!docs.empty()) DirectoryListBox->SetDirectory(docs);
}

void TImpForm::HelpButtonClick() {
    if (_QuenCommonData) _QuenCommonData->ShowHelp(kHelpTopic);
}

void TImpForm::CancelButtonClick() { done(dialogs::mrCancel); }

// Every close other than OK, including Escape and the window's close button, reports Cancel.
void TImpForm::done(int result) { QDialog::done(result == dialogs::mrOk ? dialogs::mrOk : dialogs::mrCancel); }

void TImpForm::OkButtonClick() {
    // Nothing happens without a recognised kind or a log table set by the caller.
    if (SourceKind == importkind::kNone || !LogTable) return;
    const QString caption = windowTitle();
    // The dialog stays disabled for the whole run, so its buttons and folder list take no input
    // until the end.
    setEnabled(false);
    const std::string logDir = logFolder(*this);
    std::error_code ec;
    // A failure here is ignored; copyAlbum creates the store folder again and checks that it is a
    // real folder.
    fs::create_directories(fs::path(logDir) / kImportStoreName, ec);

    CopyWindow = new TCopyForm(this, caption, LocaleText(kMsgImportingData));
    CopyWindow->setEnabled(true); // its Cancel must take clicks while the dialog is disabled
    ImportUi ui;
    // The session's boxes go to msgbox::show with the copy window as their parent, and their
    // catalogue caption id is turned into text.
    ui.Box = [this](const std::string& text, int captionId, unsigned flags) {
        return msgbox::show(QString::fromStdString(text), LocaleText(captionId), flags, CopyWindow);
    };
    ui.Message = [this](int id) { CopyWindow->SetMessage(LocaleText(id)); };
    ui.Text = [this](const std::string& text) { CopyWindow->SetMessage(QString::fromStdString(text)); };
    // Both counters are shared pointers, so ProgressStart and ProgressStep work on the same totals
    // after ui is copied into the session.
    auto maxSteps = std::make_shared<std::int64_t>(0);
    auto stepped = std::make_shared<std::int64_t>(0);
    ui.ProgressStart = [this, maxSteps, stepped](std::int64_t max) {
        *maxSteps = max;
        *stepped = 0;
        CopyWindow->SetProgress(0);
    };
    ui.ProgressStep = [this, maxSteps, stepped](std::int64_t step) {
        *stepped += step;
        // Percent of the started total: with max 400 and steps of 100 and 50 this gives 150 * 100
        // / 400 = 37. A max of 0 or less shows 100.
        CopyWindow->SetProgress(*maxSteps > 0 ? static_cast<int>(*stepped * 100 / *maxSteps) : 100);
    };
    ui.ProgressAt = [this](std::int64_t position, std::int64_t max) {
        // The position is clamped to 0..max first, so position 500 of 400 shows 100 and position
        // 100 of 400 shows 25.
        CopyWindow->SetProgress(max > 0 ? static_cast<int>(std::clamp<std::int64_t>(position, 0, max) * 100 / max) : 100);
    };
    ui.ProgressHide = [this] { CopyWindow->hide(); };
    ui.CopyProgress = [this](std::int64_t done, std::int64_t total) { return CopyWindow->BatchCopyProgress(done, total); };
    ui.CopyDone = [this] { CopyWindow->EndBatchCopy(); };
    ui.Pump = [] { pump::pumpMessages(); };
    // The session holds the log and trip tables, the log folder and these callbacks; it lives only
    // until the end of this click.
    session_ = std::make_unique<TImportSession>(*LogTable, TravelTable, logDir, ui);

    // The source's files, and the thumbnails and album files the import makes of them.
    const auto need =
        static_cast<std::int64_t>(GetDirectorySize(SourceFolder) + session_->AlbumWritesNeed(SourceFolder));
    // Free space is measured on the log folder's volume, which receives both the records and the
    // import store.
    const auto free = static_cast<std::int64_t>(GetFreeDiskSpace(logDir));
    // A shortfall shows the KiB needed and ends the click with no import; the dialog stays open
    // for another folder.
    if (free < need) {
        msgbox::show(NotEnoughSpaceText(logDir, need), LocaleText(kMsgImportingData),
                     msgbox::MB_OK | msgbox::MB_ICONWARNING, this);
    } else if (msgbox::show(LocaleText(SourceKindMessage(SourceKind)), caption,
                            msgbox::MB_YESNO | msgbox::MB_ICONQUESTION, this) == msgbox::IDYES) {
        // The copy window is shown and painted at once, so it is visible before the importer takes
        // over; the importer's pump calls keep it updating.
        CopyWindow->show();
        CopyWindow->repaint();
        switch (SourceKind) {
        case importkind::kExchange: ImportQTNXData(); break;
        case importkind::kVer2: ImportQT2Data(); break;
        case importkind::kQT2001: ImportQT3Data(); break;
        case importkind::kVer1: ImportQT1Data(); break;
        case importkind::kDos: ImportQTDOSData(); break;
        default: break;
        }
        // OK is recorded whatever the importer returned; read failures are shown by readResult,
        // not through this result.
        setResult(dialogs::mrOk);
    }
    // Every path reaches this point: the copy window is deleted, the session released, and the
    // dialog enabled again.
    CopyWindow->hide();
    delete CopyWindow;
    CopyWindow = nullptr;
    session_.reset();
    setEnabled(true);
    // Only a run that got past the question closes the dialog with OK.
    if (result() == dialogs::mrOk) done(dialogs::mrOk);
}

// Only kReadFailed is reported: through the common-data record's message box when a record is
// open, or else as a direct warning box. Every result then maps to 0.
int TImpForm::readResult(int result) {
    if (result == importresult::kReadFailed) {
        if (_QuenCommonData) _QuenCommonData->ShowMessage(importmsg::kDataReadFailed, importmsg::kCaptionImportLog, this);
        else msgbox::show(LocaleText(importmsg::kDataReadFailed), LocaleText(importmsg::kCaptionImportLog),
                          msgbox::MB_OK | msgbox::MB_ICONWARNING, this);
    }
    return 0;
}

// Exchange reading is supplied by the caller through ExchangeImport; without it, or without a
// session, the call does nothing.
int TImpForm::ImportQTNXData() {
    if (!ExchangeImport || !session_) return 0;
    return readResult(ExchangeImport(*session_, SourceFolder));
}

// The 2001 and Ver.2 readers go through readResult, while the Ver.1 and DOS importers return the
// session's result unchanged.
int TImpForm::ImportQT3Data() { return session_ ? readResult(session_->ReadLog2001Csv(SourceFolder)) : 0; }
int TImpForm::ImportQT2Data() { return session_ ? readResult(session_->ReadLogTableCsv(SourceFolder)) : 0; }
int TImpForm::ImportQT1Data() { return session_ ? session_->ImportQT1Data(SourceFolder) : 0; }
int TImpForm::ImportQTDOSData() { return session_ ? session_->ImportQTDOSData(SourceFolder) : 0; }
