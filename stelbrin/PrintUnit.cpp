/*
 * Runs the print dialog for a set of logs or one trip. The entry code calls SetupLogs or
 * SetupTrip, and each show runs CheckBoxClick, which asks OfferLayouts for a chosen and an
 * alternative layout for the current ticks and shows their sketch panels. Print and Preview both
 * call HandOver, which turns the ticks and Layout into the item list and starts a run of the
 * TPrForm the dialog owns. Print then runs a TLogPrint job under a progress box, and Preview opens
 * TPrintPreviewForm modally. The constructor empties and recreates a PRINT folder under the work
 * folder, and the destructor deletes it.
 */
#include "stelbrin/PrintUnit.h"

#include "common/Localestring.h"
#include "common/MessageIds.h"
#include "common/Qncommon.h"
#include "pellivar/Pellivar.h"
#include "common/PrintFailure.h"
#include "platform/report/PrintTarget.h"
#include "platform/sys/FileNames.h"
#include "platform/sys/gui/DialogService.h"
#include "platform/sys/gui/FormSize.h"
#include "stelbrin/MsgUnit.h"
#include "stelbrin/PrFormatUnit.h"
#include "stelbrin/PrintObjct.h"
#include "stelbrin/PrintPreview.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPushButton>
#include <filesystem>

// _PrintForm is set by the entry points, _PrForm by the constructor and _PrintPreviewForm by the
// preview button. _PrForm goes back to null in CloseDialog and in the destructor; the other two
// keep their last value.
TPrintForm* _PrintForm = nullptr;
TPrForm* _PrForm = nullptr;
TPrintPreviewForm* _PrintPreviewForm = nullptr;

namespace {

// A panel is the 80x100 sketch at offset 10,10 plus a 10-pixel margin on each side. The
// alternative panel stands 104 to the right, 4 pixels beyond the 100-wide chosen one.
constexpr int kPanelWidth = 100;
constexpr int kPanelHeight = 120;
constexpr int kAlternativeLeft = 104;
constexpr int kPanelTop = 8;

} // namespace

// Splits the layout's name into two-letter blocks. A name such as "MLoGr" gives H Lo Gr H Lo Gr,
// and "MLoAlGr2" gives H Lo Al H Lo Al Gr.
std::vector<std::string> LayoutSketchBlocks(int code) {
    std::string name = LoGrAl::name(code);
    // A leading 'M' marks a layout of several logs, whose sketch draws two copies, each under its
    // own "H" heading.
    const bool multi = !name.empty() && name[0] == 'M';
    if (multi) name.erase(0, 1);
    // A trailing "Gr2" is the one graph of all logs at the end, not a graph per log.
    const bool combined = name.size() >= 3 && name.compare(name.size() - 3, 3, "Gr2") == 0;
    if (combined) name.resize(name.size() - 3);
    std::vector<std::string> sections;
    // Only whole pairs are taken, because the loop needs i + 1 < size; an odd last letter is
    // dropped.
    for (size_t i = 0; i + 1 < name.size(); i += 2) sections.push_back(name.substr(i, 2));

    std::vector<std::string> blocks;
    for (int copy = 0; copy < (multi ? 2 : 1); ++copy) {
        if (multi) blocks.push_back("H");
        blocks.insert(blocks.end(), sections.begin(), sections.end());
    }
    if (combined) blocks.push_back("Gr");
    return blocks;
}

namespace {

// A sketch of a page arrangement, its blocks top-down.
QPixmap layoutSketch(int code) {
    // The image size matches the label that TLayoutPanel places it in.
    QImage image(80, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::black);
    p.drawRect(0, 0, 79, 99);
    const std::vector<std::string> blocks = LayoutSketchBlocks(code);
    // The blocks share 90 of the 100 pixels. For example, 7 blocks give a step of 12 and
    // rectangles 9 high. With no blocks the step is 0 and the loop below draws nothing.
    const int step = blocks.empty() ? 0 : 90 / static_cast<int>(blocks.size());
    int y = 5;
    for (const std::string& b : blocks) {
        // max(2, ...) keeps a block at least 2 pixels high even when there are many blocks.
        const QRect r(6, y, 68, std::max(2, step - 3));
        if (b == "H") {
            p.fillRect(QRect(6, y, 40, std::max(2, step / 3)), Qt::darkGray);
        } else if (b == "Lo") {
            for (int ly = r.top() + 2; ly < r.bottom(); ly += 4) p.drawLine(r.left(), ly, r.right(), ly);
        } else if (b == "Gr") {
            p.drawRect(r);
            p.setPen(Qt::blue);
            // Three blue strokes (down, along the bottom, up) draw a profile curve inside the
            // frame. The pen is then set back to black for the blocks that follow.
            p.drawLine(r.left(), r.top() + 2, r.left() + 10, r.bottom() - 2);
            p.drawLine(r.left() + 10, r.bottom() - 2, r.right() - 10, r.bottom() - 2);
            p.drawLine(r.right() - 10, r.bottom() - 2, r.right(), r.top() + 2);
            p.setPen(Qt::black);
        } else if (b == "Al") {
            // Draws three equal tiles with 4-pixel gaps. For the 68-wide rectangle, w = 20 and the
            // tiles start at 6, 30 and 54.
            const int w = (r.width() - 8) / 3;
            for (int i = 0; i < 3; ++i) p.fillRect(QRect(r.left() + i * (w + 4), r.top(), w, r.height()), Qt::gray);
        }
        y += step;
    }
    p.end();
    return QPixmap::fromImage(image);
}

// Returns an empty string when get_top_dir reports no length. Otherwise it returns what
// sys::findNoCase finds for "WORK" in the top folder, falling back to top + "/Work".
std::string workFolder() {
    char top[PELLIVAR_MAX_PATH] = {};
    if (get_top_dir(top) <= 0) return std::string();
    if (auto found = sys::findNoCase(top, "WORK")) return *found;
    return std::string(top) + "/Work";
}

} // namespace

TLayoutPanel::TLayoutPanel(QWidget* parent, int code) : QFrame(parent), Code(code) {
    setObjectName(QString::fromLatin1(LoGrAl::name(code)) + QStringLiteral("Panel"));
    setFixedSize(kPanelWidth, kPanelHeight);
    setLineWidth(3);
    auto* picture = new QLabel(this);
    picture->setGeometry(10, 10, 80, 100);
    picture->setPixmap(layoutSketch(code));
    // Without this the label would take the press, and the frame's mousePressEvent (and so
    // OnClick) would never run.
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    SetLowered(false);
}

// The chosen panel is lowered; the other one has no bevel at all (a plain frame would be drawn
// as a black box and look chosen).
void TLayoutPanel::SetLowered(bool lowered) {
    setFrameShape(lowered ? QFrame::Panel : QFrame::NoFrame);
    setFrameShadow(QFrame::Sunken);
}

// SetLowered always sets the Sunken shadow, so this is true exactly after SetLowered(true).
bool TLayoutPanel::Lowered() const { return frameShape() == QFrame::Panel && frameShadow() == QFrame::Sunken; }

void TLayoutPanel::mousePressEvent(QMouseEvent* event) {
    // OnClick may be empty; only the panels the dialog wires up react to a click.
    QFrame::mousePressEvent(event);
    if (OnClick) OnClick();
}

TPrintForm::TPrintForm(QWidget* owner, const CommonData& data) : QDialog(owner), data_(data) {
    QFont font = this->font();
    data_.ApplyFont(font);
    setFont(font);
    setWindowTitle(data_.GetMessage(335));
    // The dialog gets a fixed size and no system menu, so its close box ends it through reject.
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowSystemMenuHint);

    LogCheckBox = new QCheckBox(data_.GetMessage(306), this);
    LogCheckBox->setChecked(true);
    GraphCheckBox = new QCheckBox(data_.GetMessage(332), this);
    PictureCheckBox = new QCheckBox(data_.GetMessage(308), this);
    // Every tick change reruns CheckBoxClick, which recomputes the offered layouts.
    for (QCheckBox* box : {LogCheckBox, GraphCheckBox, PictureCheckBox})
        connect(box, &QCheckBox::clicked, this, [this] { CheckBoxClick(); });

    SelectScrollBox = new QWidget(this);
    for (int code : LoGrAl::AllCodes) {
        // No panel is made for these two codes, so Panel returns null for them and CheckBoxClick
        // shows nothing in that slot.
        if (code == LoGrAl::MLoAlGr || code == LoGrAl::MAlGr) continue;
        auto* panel = new TLayoutPanel(SelectScrollBox, code);
        // The code is captured by value, so each panel reports its own layout.
        panel->OnClick = [this, code] { LayoutClick(code); };
        panel->hide();
        panels_[code] = panel;
    }

    PrintButton = new QPushButton(data_.GetMessage(335), this);
    PrintButton->setDefault(true);
    PreviewButton = new QPushButton(data_.GetMessage(309), this);
    CancelButton = new QPushButton(data_.GetMessage(catalogue::kMsgCancel), this);
    HelpButton = new QPushButton(data_.GetMessage(catalogue::kMsgHelp), this);
    // Placing runs after every caption is set, because widths come from the captions.
    PlaceControls();
    connect(PrintButton, &QPushButton::clicked, this, [this] { PrintButtonClick(); });
    connect(PreviewButton, &QPushButton::clicked, this, [this] { PreviewButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CloseDialog(dialogs::mrCancel); });
    connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });

    // Without a work folder printDir_ stays empty, and the destructor then deletes nothing.
    const std::string work = workFolder();
    if (!work.empty()) {
        printDir_ = work + "/PRINT";
        // The folder is emptied first and then made again. A failure to create it is swallowed by
        // ec.
        delete_dir(printDir_.c_str());
        std::error_code ec;
        std::filesystem::create_directories(printDir_, ec);
    }

    // The report form is made last, and _PrForm points at it until CloseDialog or the destructor.
    report_ = std::make_unique<TPrForm>(data_);
    _PrForm = report_.get();
}

TPrintForm::~TPrintForm() {
    if (!printDir_.empty()) delete_dir(printDir_.c_str());
    // The global is cleared only when it still names this dialog's form.
    if (_PrForm == report_.get()) _PrForm = nullptr;
}

// The designed places: the boxes from 16 up to the panels at 88, the panels' box 209 wide, the
// buttons 15 beyond it. A caption wider than its place moves what stands right of it along and
// widens the dialog.
void TPrintForm::PlaceControls() {
    // Example: with captions up to 72 wide the panels start at 88 and the buttons at 88 + 209 + 15
    // = 312. With 81-wide buttons the width is max(405, 312 + 81 + 12) = 405. A 100-wide caption
    // moves the panels to 116, the buttons to 340 and the width to 433.
    constexpr int boxesLeft = 16, designedPanelsLeft = 88, panelsWidth = 209, buttonGap = 15, buttonWidth = 81;
    int boxes = designedPanelsLeft - boxesLeft;
    for (QCheckBox* box : {LogCheckBox, GraphCheckBox, PictureCheckBox})
        boxes = std::max(boxes, box->sizeHint().width());
    const int panelsLeft = boxesLeft + boxes;
    int buttons = buttonWidth;
    for (QPushButton* b : {PrintButton, PreviewButton, CancelButton, HelpButton})
        buttons = std::max(buttons, formsize::CaptionWidth(*b));
    const int buttonsLeft = panelsLeft + panelsWidth + buttonGap;
    LogCheckBox->setGeometry(boxesLeft, 8, boxes, 20);
    GraphCheckBox->setGeometry(boxesLeft, 40, boxes, 20);
    PictureCheckBox->setGeometry(boxesLeft, 72, boxes, 20);
    SelectScrollBox->setGeometry(panelsLeft, 8, panelsWidth, 145);
    int top = 8;
    for (QPushButton* b : {PrintButton, PreviewButton, CancelButton, HelpButton}) {
        b->setGeometry(buttonsLeft, top, buttons, 25);
        top += 32;
    }
    setFixedSize(std::max(405, buttonsLeft + buttons + 12), 185);
}

void TPrintForm::SetupLogs(const LogStruct* logs, int count) {
    Logs = logs;
    // A null list counts as no logs, whatever count says. RecordCount follows LogCount and is what
    // OfferLayouts receives.
    LogCount = logs ? count : 0;
    Trip = nullptr;
    RecordCount = LogCount;
    bool graph = false;
    bool album = false;
    // The graph box is enabled and ticked only if some log has a profile. The picture box is
    // enabled and ticked only if some log has album entries.
    for (int i = 0; i < LogCount; ++i) {
        graph = graph || HasProfile(data_.LogFolder, logs[i]);
        album = album || AlbumCount(data_.LogFolder, logs[i].ID, false) > 0;
    }
    GraphCheckBox->setEnabled(graph);
    GraphCheckBox->setChecked(graph);
    PictureCheckBox->setEnabled(album);
    PictureCheckBox->setChecked(album);
    TripMode = false;
}

void TPrintForm::SetupTrip(const TravelStruct* trip) {
    Logs = nullptr;
    LogCount = 0;
    // A trip is always one record, and there are no per-log graphs for it.
    RecordCount = 1;
    Trip = trip;
    LogCheckBox->setText(data_.GetMessage(307));
    // The log box's caption changes to the trip one, so the controls are placed again to fit it.
    PlaceControls();
    GraphCheckBox->setChecked(false);
    GraphCheckBox->hide();
    // A null trip leaves the picture box disabled and unticked.
    const bool album = trip && AlbumCount(data_.LogFolder, trip->ID, true) > 0;
    PictureCheckBox->setEnabled(album);
    PictureCheckBox->setChecked(album);
    TripMode = true;
}

TLayoutPanel* TPrintForm::Panel(int code) const {
    auto it = panels_.find(code);
    // Returns null for codes without a panel, such as the two skipped ones or LoGrAl::None.
    return it == panels_.end() ? nullptr : it->second;
}

PrintChoice TPrintForm::Choice() const {
    return {LogCheckBox->isChecked(), GraphCheckBox->isChecked(), PictureCheckBox->isChecked()};
}

void TPrintForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Each show reruns CheckBoxClick, so the panels reflect the ticks that SetupLogs or SetupTrip
    // left.
    FormShow();
}

void TPrintForm::FormShow() { CheckBoxClick(); }

void TPrintForm::reject() { CloseDialog(dialogs::mrCancel); }

void TPrintForm::CheckBoxClick() {
    PrintButton->setEnabled(true);
    PreviewButton->setEnabled(true);
    // All panels are hidden first, so only the ones offered for the current ticks come back.
    for (auto& [code, panel] : panels_) panel->hide();
    const LayoutOffer offer = OfferLayouts(Choice(), RecordCount);
    // Layout is reset to the offered choice, so changing a tick drops an earlier panel click.
    Layout = offer.chosen;
    if (offer.chosen == LoGrAl::None) {
        PrintButton->setEnabled(false);
        PreviewButton->setEnabled(false);
        return;
    }
    if (TLayoutPanel* chosen = Panel(offer.chosen)) {
        // The chosen panel goes to the left, lowered, and the alternative goes to the right,
        // raised.
        chosen->move(0, kPanelTop);
        chosen->SetLowered(true);
        chosen->show();
    }
    if (TLayoutPanel* alternative = Panel(offer.alternative)) {
        alternative->move(kAlternativeLeft, kPanelTop);
        alternative->SetLowered(false);
        alternative->show();
    }
}

void TPrintForm::LayoutClick(int code) {
    // The offer is recomputed from the current ticks, so only the two panels on show respond.
    const LayoutOffer offer = OfferLayouts(Choice(), RecordCount);
    if (offer.alternative == LoGrAl::None) return; // a panel without a partner takes no click
    if (code != offer.chosen && code != offer.alternative) return;
    const int partner = code == offer.chosen ? offer.alternative : offer.chosen;
    // The clicked panel is lowered and its partner raised; Layout follows the click.
    Panel(code)->SetLowered(true);
    Panel(partner)->SetLowered(false);
    Layout = code;
}

void TPrintForm::CloseDialog(int modalResult) {
    if (_PrForm == report_.get()) _PrForm = nullptr;
    // The report form is released before the dialog ends. Afterwards Report() is null and Print
    // and Preview return at once.
    report_.reset();
    done(modalResult);
}

int TPrintForm::BuildPrintItems() {
    PrintSource source;
    source.logs = Logs;
    source.logCount = LogCount;
    source.trip = Trip;
    source.logFolder = data_.LogFolder;
    const std::vector<int> items = ::BuildPrintItems(source, Choice(), Layout);
    // The array is zeroed first, so entries past ItemCount read as 0.
    Items.fill(0);
    std::copy(items.begin(), items.end(), Items.begin());
    ItemCount = static_cast<int>(items.size());
    return ItemCount;
}

void TPrintForm::HandOver() {
    BuildPrintItems();
    if (report_) report_->StartRun(Items.data(), ItemCount, Logs, LogCount, Trip);
}

void TPrintForm::PrintButtonClick() {
    if (!report_) return;
    QPrintDialog dialog(&Printer, this);
    // Qt's own dialog offers no print-to-file choice here.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    report::TPrintTarget target(Printer);
    if (!target.Choose(dialog, this, data_.GetMessage(335), data_.GetMessage(catalogue::kMsgProductName),
                       data_.GetMessage(catalogue::Added::ReplaceFile)))
        return;

    HandOver();
    bool failed = false;
    {
        // The job is made before the progress box and set running only once the box exists.
        // Terminate and WaitFor run before the job leaves scope, so LogPrintThread names it only
        // while it is alive.
        TLogPrint job(report_.get(), ItemCount, target.Sink());
        LogPrintThread = &job;
        {
            // The box is scoped so that it closes before the job is stopped.
            TPrintMsgDlg box(this, data_);
            job.Resume();
            dialogs::exec(box);
        }
        job.Terminate();
        job.WaitFor();
        LogPrintThread = nullptr;
        failed = job.Failed();
    }
    // A failure is reported after the job has ended; the dialog then closes as Ok either way.
    if (failed) ShowPrintFailure(&data_, target.ToFile(), target.Name(), this);
    CloseDialog(dialogs::mrOk);
}

void TPrintForm::PreviewButtonClick() {
    if (!report_) return;
    // The dialog's own controls stop while the preview is open and come back as they were; the
    // preview is a window of its own and stays usable.
    std::vector<std::pair<QPointer<QWidget>, bool>> controls;
    // Only direct children that are not windows are disabled. QPointer lets restore skip any that
    // were deleted meanwhile.
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w->isWindow()) continue;
        controls.emplace_back(w, w->isEnabled());
        w->setEnabled(false);
    }
    // restore copies the saved states. It is handed to OnClose and is also called after exec;
    // calling it twice only sets the same states again.
    auto restore = [controls] {
        for (const auto& [w, on] : controls)
            if (w) w->setEnabled(on);
    };
    try {
        HandOver();
        auto* preview = new TPrintPreviewForm(this, report_.get(), this);
        _PrintPreviewForm = preview;
        preview->OnClose = restore;
        dialogs::exec(*preview);
        restore();
    } catch (const std::exception&) {
        restore();
        CloseDialog(dialogs::mrCancel);
    }
}

void TPrintForm::HelpButtonClick() {
    // TripMode, set by SetupTrip and cleared by SetupLogs, picks the help topic.
    data_.ShowHelp(TripMode ? "QTNx.chm::/PrintTravel/PrintTravel.html" : "QTNx.chm::/Print/Print.html");
}
