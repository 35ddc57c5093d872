/*
 * Lets the user choose what to export and where, then runs the export through the Export member
 * while a copy window shows progress. The constructor builds the widgets and wires Export's
 * callbacks to message boxes and to the copy window. On the first show, FormActivate enables the
 * choices that fit Mode. OK dispatches to ExportLogList, ExportLogs or ExportTrip: each picks and
 * checks a target, checks for room, and hands its writer to runExport. CopyWindow exists only
 * inside runExport, so every callback tests it before using it. RunExportDialog reads the counters
 * and Mode afterwards to report the result.
 */
#include "morvane/transfer/ExpUnit.h"

#include "common/Localestring.h"
#include "common/Qncommon.h"
#include "morvane/dialogs/DirSelectUnit.h"
#include "morvane/transfer/CopyUnit.h"
#include "morvane/transfer/CsvExport.h"
#include "morvane/transfer/ExchangeFormat.h"
#include "platform/sys/FileNames.h"
#include "platform/sys/gui/DialogService.h"
#include "platform/sys/gui/FormSize.h"
#include "platform/sys/gui/MessageBoxService.h"
#include "platform/sys/gui/Pump.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Both overloads read from the common-data record when one is open and fall back to LocaleText
// otherwise, so the dialog can be built without that record.
QString text(int id) { return _QuenCommonData ? _QuenCommonData->GetMessage(id) : LocaleText(id); }
QString text(catalogue::Added id) { return _QuenCommonData ? _QuenCommonData->GetMessage(id) : LocaleText(id); }

QString qs(const std::string& s) { return QString::fromStdString(s); }

// An empty folder stays empty. chooseFolder relies on this, since its callers read an empty target
// as a cancelled choice.
std::string withSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

} // namespace

TExportForm::TExportForm(QWidget* owner, int mode, db::TTable& logTable, db::TTable* travelTable, std::string logDir)
    : QDialog(owner), Mode(mode), Export(logTable, travelTable, std::move(logDir)) {
    setObjectName(QStringLiteral("ExportForm"));
    OutputGroupBox = new QGroupBox(this);
    JournalRadioButton = new QRadioButton(OutputGroupBox);
    KindGroupBox = new QGroupBox(this);
    JandLRadioButton = new QRadioButton(KindGroupBox);
    JandLandARadioButton = new QRadioButton(KindGroupBox);
    TravelDiaryRadioButton = new QRadioButton(KindGroupBox);
    OkButton = new QPushButton(this);
    CancelButton = new QPushButton(this);
    HelpButton = new QPushButton(this);
    // The two groups are separate; the handlers keep the four choices exclusive.
    for (QRadioButton* b : {JournalRadioButton, JandLRadioButton, JandLandARadioButton, TravelDiaryRadioButton})
        b->setAutoExclusive(false);
    // This is only the default; FormActivate sets the checked choice again for modes 1 and 2.
    TravelDiaryRadioButton->setChecked(true);

    // The two groups of choices on the left, one above the other; the buttons on the right.
    auto* out = new QVBoxLayout(OutputGroupBox);
    out->setContentsMargins(8, 2, 8, 4);
    out->setSpacing(0);
    out->addWidget(JournalRadioButton);
    auto* kind = new QVBoxLayout(KindGroupBox);
    kind->setContentsMargins(8, 2, 8, 4);
    kind->setSpacing(0);
    kind->addWidget(JandLRadioButton);
    kind->addWidget(JandLandARadioButton);
    kind->addWidget(TravelDiaryRadioButton);
    auto* groups = new QVBoxLayout;
    groups->setSpacing(2);
    groups->addWidget(OutputGroupBox);
    groups->addWidget(KindGroupBox);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(6);
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    buttons->addStretch(1);
    buttons->addWidget(HelpButton);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->addLayout(groups, 1);
    layout->addLayout(buttons);

    // Journal has its own handler. The three kind buttons share one handler that finds the clicked
    // button through sender().
    connect(JournalRadioButton, &QRadioButton::clicked, this, [this] { JournalRadioButtonClick(); });
    for (QRadioButton* b : {JandLRadioButton, JandLandARadioButton, TravelDiaryRadioButton})
        connect(b, &QRadioButton::clicked, this, [this] { JandLRadioButtonClick(); });
    connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { reject(); });
    connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });

    // Every box of a run tells why it ends: the copy window goes first, so the box stands alone
    // over the dialog.
    Export.Box = [this](int, const std::string& t, unsigned flags) {
        hideCopyWindow();
        // The box's answer is returned to Export, which decides from it how the run goes on.
        return msgbox::show(qs(t), text(exchange::expmsg::Caption), flags, this);
    };
    Export.SetMessage = [this](const std::string& t) {
        if (CopyWindow) CopyWindow->MsgLabel->setText(qs(t));
    };
    Export.SetProgress = [this](int position, int maximum) {
        if (!CopyWindow) return;
        CopyWindow->pbBar->show();
        // The maximum is raised to at least 1 so the bar never gets the range 0..0, which
        // QProgressBar shows as a busy indicator. For example, position 3 with maximum 0 gives
        // range 0..1 and value 1.
        CopyWindow->pbBar->setRange(0, std::max(maximum, 1));
        CopyWindow->pbBar->setValue(std::clamp(position, 0, std::max(maximum, 1)));
    };
    Export.Pump = [] { pump::pumpMessages(); };
    // The copy queue pumps events the same way as the rest of the export.
    Export.Copies.Pump = Export.Pump;
    // Returns the yes/no/cancel answer of the box for a target file that already exists.
    Export.Copies.Queue.ConfirmReplace = [this](const std::string& target) {
        return msgbox::show(qs(target) + "\n" + text(exchange::expmsg::OverwriteQuestion), text(exchange::expmsg::Caption),
                            msgbox::MB_YESNOCANCEL | msgbox::MB_ICONQUESTION, this);
    };
    // The batch copy shows its progress in the copy window, whose Cancel ends it.
    Export.Copies.Queue.Progress = [this](std::int64_t done, std::int64_t total) {
        // With a copy window, its answer decides whether the batch goes on. Outside a run, events
        // are only pumped and the copy always continues.
        if (CopyWindow) return CopyWindow->BatchCopyProgress(done, total);
        pump::pumpMessages();
        return true;
    };
    Export.Copies.Queue.Finished = [this] {
        if (CopyWindow) CopyWindow->EndBatchCopy();
    };
    FormCreate();
}

TExportForm::~TExportForm() {
    // Closes any help window that HelpButtonClick opened.
    if (_QuenCommonData) _QuenCommonData->CloseHelp();
}

void TExportForm::FormCreate() {
    if (_QuenCommonData) {
        QFont f = font();
        _QuenCommonData->ApplyFont(f);
        setFont(f);
    }
    setWindowTitle(text(241));
    OutputGroupBox->setTitle(text(424));
    KindGroupBox->setTitle(text(425));
    JournalRadioButton->setText(text(426));
    JandLRadioButton->setText(text(427));
    JandLandARadioButton->setText(text(428));
    TravelDiaryRadioButton->setText(text(429));
    OkButton->setText(text(catalogue::kMsgOk));
    CancelButton->setText(text(catalogue::kMsgCancel));
    HelpButton->setText(text(catalogue::kMsgHelp));
    // Sets the smallest size the form may take.
    formsize::FixAtLeast(*this, QSize(376, 149));
}

void TExportForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The flag makes FormActivate run on the first show only, so showing the dialog again does not
    // reset the user's choices.
    if (!activated_) {
        activated_ = true;
        FormActivate();
    }
}

void TExportForm::FormActivate() {
    // The three log choices depend on whether any row of the log list is selected. In mode 1 the
    // trip choice is hidden and the default becomes logs with albums. Any mode other than 1 or 2
    // disables every choice and OK.
    bool anySelected = false;
    for (const auto& row : Export.LogItems) anySelected = anySelected || row.Selected;
    if (Mode == 1) {
        TravelDiaryRadioButton->setEnabled(false);
        TravelDiaryRadioButton->hide();
        TravelDiaryRadioButton->setChecked(false);
        JandLandARadioButton->setChecked(true);
    } else if (Mode == 2) {
        TravelDiaryRadioButton->setEnabled(Export.HasTravelTable());
        for (QRadioButton* b : {JournalRadioButton, JandLRadioButton, JandLandARadioButton}) b->setEnabled(anySelected);
        TravelDiaryRadioButton->setChecked(true);
    } else {
        for (QRadioButton* b : {JournalRadioButton, JandLRadioButton, JandLandARadioButton, TravelDiaryRadioButton})
            b->setEnabled(false);
        OkButton->setEnabled(false);
    }
}

void TExportForm::JournalRadioButtonClick() {
    JournalRadioButton->setChecked(true);
    for (QRadioButton* b : {JandLRadioButton, JandLandARadioButton, TravelDiaryRadioButton}) b->setChecked(false);
}

void TExportForm::JandLRadioButtonClick() {
    JournalRadioButton->setChecked(false);
    // When the handler is not reached through a signal, sender() gives no button and the kind
    // choices are left as they are.
    auto* clicked = qobject_cast<QRadioButton*>(sender());
    for (QRadioButton* b : {JandLRadioButton, JandLandARadioButton, TravelDiaryRadioButton})
        if (clicked) b->setChecked(b == clicked);
}

void TExportForm::HelpButtonClick() {
    if (_QuenCommonData) _QuenCommonData->ShowHelp("QTNX.chm::/Export/Export.html");
}

void TExportForm::OkButtonClick() {
    // Counters are cleared per click, so the result boxes show only what the last attempt wrote.
    Export.ResetCounters();
    int result = 0;
    bool trip = false;
    if (JournalRadioButton->isChecked()) result = ExportLogList();
    else if (JandLRadioButton->isChecked()) result = ExportLogs(false);
    else if (JandLandARadioButton->isChecked()) result = ExportLogs(true);
    else if (TravelDiaryRadioButton->isChecked()) {
        result = ExportTrip();
        trip = true;
    } else {
        reject();
        return;
    }
    // A non-zero result (cancelled, refused, no room or failed) keeps the dialog open for another
    // attempt, and Mode is left unchanged.
    if (result != 0) return;
    // RunExportDialog reads Mode to decide which count the completion box names.
    Mode = trip ? 2 : 1;
    accept();
}

std::string TExportForm::documentsFolder() const {
    std::string folder = dirselect::MyDocumentsFolder();
    // When there is no documents folder, the program folder is used, provided the common-data
    // record is open.
    if (folder.empty() && _QuenCommonData) folder = _QuenCommonData->ProgramFolder;
    return folder;
}

int TExportForm::runExport(const std::function<int()>& writer) {
    // The dialog is disabled while the copy window runs, and events are pumped once so the window
    // paints before the writer starts working.
    CopyWindow = new TCopyForm(this, windowTitle(), text(exchange::expmsg::Exporting));
    setEnabled(false);
    CopyWindow->setEnabled(true); // its Cancel must take clicks while the dialog is disabled
    CopyWindow->show();
    pump::pumpMessages();
    // This value remains the result when the writer throws.
    int result = exchange::kExportFileFailed;
    try {
        result = writer();
    } catch (const std::exception&) {
        hideCopyWindow();
        msgbox::show(text(exchange::expmsg::FileFailed), text(exchange::expmsg::Caption), msgbox::MB_OK | msgbox::MB_ICONWARNING, this);
    }
    CopyWindow->hide();
    // The pointer is nulled after deleting so that late callbacks see no window: SetMessage does
    // nothing and Progress only pumps.
    delete CopyWindow;
    CopyWindow = nullptr;
    setEnabled(true);
    return result;
}

void TExportForm::hideCopyWindow() {
    // Events are pumped after hiding so the window is gone from the screen before the modal box
    // opens.
    if (CopyWindow && CopyWindow->isVisible()) {
        CopyWindow->hide();
        pump::pumpMessages();
    }
}

std::string TExportForm::chooseFolder() {
    TDirSelectForm chooser(this);
    chooser.Mode = dirselect::kModeExport;
    chooser.InitialFolder = documentsFolder();
    // A cancelled chooser gives an empty string, which every caller treats as a cancel.
    if (dialogs::exec(chooser) != dialogs::mrOk) return std::string();
    return withSlash(chooser.DirectoryListBox->Directory());
}

void TExportForm::refuseLogBookFolder() {
    msgbox::show(text(catalogue::Added::ExportIntoLogBook), text(exchange::expmsg::Caption),
                 msgbox::MB_OK | msgbox::MB_ICONWARNING, this);
}

int TExportForm::ExportLogs(bool withAlbum) {
    // The folder is asked for again until it passes every check or the user cancels. It is refused
    // if it is a log book folder, if it holds a CSV list or data file name in any letter case, or
    // if ClearLeftovers returns false.
    while (true) {
        Export.TargetFolder = chooseFolder();
        if (Export.TargetFolder.empty()) return exchange::kExportCancelled;
        if (Export.TargetInLogBook()) {
            refuseLogBookFolder();
            continue;
        }
        if (sys::findNoCase(Export.TargetFolder, exchange::kCsvFileName) ||
            sys::findNoCase(Export.TargetFolder, exchange::kDataFileName)) {
            msgbox::show(text(exchange::expmsg::FolderHoldsExport), text(exchange::expmsg::Caption), msgbox::MB_OK, this);
            continue;
        }
        // A folder whose journal name is taken is refused as one that holds an export.
        if (!Export.ClearLeftovers()) continue;
        break;
    }
    // Room is checked once, for the whole export with or without albums, before anything is
    // written.
    if (!Export.CheckRoom(Export.LogExportNeed(withAlbum))) return exchange::kExportNoRoom;
    return runExport([&] { return Export.WriteLogExport(true, withAlbum); });
}

// Unlike ExportLogs, each refusal ends the attempt instead of asking again, and only the data file
// name is looked for. A refusal from ClearLeftovers returns kExportRefused, so the dialog stays
// open.
int TExportForm::ExportTrip() {
    Export.TargetFolder = chooseFolder();
    if (Export.TargetFolder.empty()) return exchange::kExportCancelled;
    if (Export.TargetInLogBook()) {
        refuseLogBookFolder();
        return exchange::kExportCancelled;
    }
    if (sys::findNoCase(Export.TargetFolder, exchange::kDataFileName)) {
        msgbox::show(text(exchange::expmsg::FolderHoldsExport), text(exchange::expmsg::Caption), msgbox::MB_OK, this);
        return exchange::kExportCancelled;
    }
    if (!Export.ClearLeftovers()) return exchange::kExportRefused;
    if (!Export.CheckRoom(Export.TripExportNeed())) return exchange::kExportNoRoom;
    return runExport([&] { return Export.WriteTripExport(); });
}

int TExportForm::ExportLogList() {
    // The first save dialog is preset to the CSV file name in the documents folder.
    std::string path = withSlash(documentsFolder()) + exchange::kCsvFileName;
    while (true) {
        // The questions about an existing file are this dialog's own, not the file dialog's.
        std::string chosen = dialogs::getSaveFileName(this, windowTitle(), qs(path),
                                                      qs(exchange::FileDialogFilter(text(618).toStdString())), false,
                                                      QStringLiteral("csv"))
                                 .toStdString();
        if (chosen.empty()) return exchange::kExportCancelled;
        chosen = exchange::WithCsvExtension(chosen);
        // The last choice is kept, so the file dialog opens on it when the loop asks again.
        path = chosen;
        // The list does the log book no harm, but the work folder is emptied at every start and
        // end: no export lands in the book's folders.
        Export.TargetFolder = exchange::FolderOf(chosen);
        if (Export.TargetInLogBook()) {
            refuseLogBookFolder();
            continue;
        }
        const std::string name = exchange::FileNameOf(chosen);
        // Inhibited and NoOverwrite names are refused and the file is asked for again.
        // AskOverwrite needs a yes, with No as the default button. Any other result proceeds.
        const auto check = exchange::CheckCsvFileName(chosen);
        if (check == exchange::TCsvNameCheck::Inhibited) {
            msgbox::show(text(exchange::expmsg::NameInhibited).replace(QStringLiteral("%s"), qs(name)), windowTitle(),
                         msgbox::MB_OK | msgbox::MB_ICONINFORMATION, this);
            continue;
        }
        if (check == exchange::TCsvNameCheck::NoOverwrite) {
            msgbox::show(text(exchange::expmsg::NoOverwrite).replace(QStringLiteral("%s"), qs(name)), windowTitle(),
                         msgbox::MB_OK | msgbox::MB_ICONERROR, this);
            continue;
        }
        if (check == exchange::TCsvNameCheck::AskOverwrite &&
            msgbox::show(qs(chosen) + "\n" + text(exchange::expmsg::OverwriteQuestion), windowTitle(),
                         msgbox::MB_YESNO | msgbox::MB_ICONQUESTION | msgbox::MB_DEFBUTTON2, this) != msgbox::IDYES)
            continue;
        break;
    }
    // After the loop the folder and file both come from the accepted path.
    Export.TargetFolder = exchange::FolderOf(path);
    Export.TargetFile = path;
    if (!Export.CheckRoom(Export.CsvExportNeed())) return exchange::kExportNoRoom;
    return runExport([&] { return Export.WriteLogExport(false, false); });
}

void RunExportDialog(QWidget* owner, bool tripMode, db::TTable& logTable, db::TTable* travelTable,
                     const std::string& logDir, int currentTripId, std::vector<exchange::TExportRow> rows) {
    // The trip tab opens the form in mode 2, anything else in mode 1. The trip id and rows are set
    // before exec, so FormActivate sees them when the dialog is first shown.
    TExportForm form(owner, tripMode ? 2 : 1, logTable, travelTable, logDir);
    form.Export.CurrentTripId = currentTripId;
    form.Export.LogItems = std::move(rows);
    dialogs::exec(form);
    const auto& e = form.Export;
    // When nothing was written, for example after a cancel, no boxes are shown.
    if (e.RecordsWritten <= 0 && e.TripsWritten <= 0) return;
    // Lists the profile, album and record counts; the labels are fixed English text.
    QString counts = QStringLiteral("Dive log count:%1\r\nDive album count:%2\r\nCSV unit count:%3\r\n")
                         .arg(e.ProfileCopies)
                         .arg(e.AlbumCopies)
                         .arg(e.RecordsWritten);
    // Items that did not travel are named by their count, never reported as exported.
    if (e.LeftOutItems() > 0) {
        QString leftOut = LocaleText(catalogue::Added::AlbumItemsLeftOut);
        counts += leftOut.replace(QStringLiteral("%d"), QString::number(e.LeftOutItems())) + QStringLiteral("\r\n");
    }
    msgbox::show(counts, QStringLiteral("Result"), msgbox::MB_OK, owner);
    // The completion box names trips after a trip export (Mode 2) and records otherwise.
    msgbox::show(text(exchange::expmsg::Complete)
                     .replace(QStringLiteral("%d"), QString::number(form.Mode == 2 ? e.TripsWritten : e.RecordsWritten)),
                 text(exchange::expmsg::Caption), msgbox::MB_OK, owner);
}
