/*
 * A modal dialog that collects the choices for an HTML page of dive logs or a trip and hands them
 * to html::THTMLWriter. The constructor builds every widget in BuildControls, sets their captions
 * and then runs FormCreate, which disables contents that have no data and calls ShowLayouts.
 * ShowLayouts asks html::OfferedLayouts which layout panels fit the checked contents and stores
 * them in shown_; a click on a panel goes through eventFilter and LayoutClick to SelectPanel,
 * which sets Layout. PageInput packs Layout, the title, the background and the folders for
 * WritePage, which Save and Preview both use. The preview folder under the work folder is deleted
 * when the dialog is destroyed.
 */
#include "morvane/graph/html/HTMLUnit.h"

#include "common/LoGrAl.h"
#include "common/Localestring.h"
#include "common/Qncommon.h"
#include "morvane/core/DiveFolder.h"
#include "morvane/core/Managedirunit.h"
#include "morvane/formats/AlbumFile.h"
#include "morvane/graph/html/HTMLLayouts.h"
#include "morvane/graph/html/HTMLText.h"
#include "platform/sys/Codepage.h"
#include "platform/sys/FileNames.h"
#include "platform/sys/gui/DialogService.h"
#include "platform/sys/gui/FormSize.h"
#include "platform/sys/gui/ImageFile.h"
#include "platform/sys/gui/MessageBoxService.h"
#include "platform/sys/gui/Shell.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

namespace {

// Panels stand 104 px apart from x = 0 and 8 px down, so the third is at x = 208 and ends at 308,
// within the 313-px selection box.
constexpr int kPanelWidth = 100, kPanelHeight = 120, kPanelStep = 104, kPanelTop = 8;
constexpr int kPictureWidth = 80, kPictureHeight = 100;
constexpr int kTitleMaxChars = 100;
// Catalogue message used as the caption of this dialog's message boxes.
constexpr int kProductNameMsg = 101;

// "Desc (*.a;*.b)|*.a;*.b|..." of the catalogue into Qt's "Desc (*.a *.b);;...".
QString qtFilter(const QString& vcl) {
    // Parts are taken in description/pattern pairs, and an odd trailing part is dropped. "Bitmap
    // (*.bmp;*.dib)|*.bmp;*.dib" becomes "Bitmap (*.bmp *.dib)": the description's own bracket is
    // replaced by the pattern part.
    const QStringList parts = vcl.split(u'|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i];
        const int paren = desc.indexOf(u'(');
        if (paren >= 0) desc = desc.left(paren).trimmed();
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        filters << QStringLiteral("%1 (%2)").arg(desc, patterns);
    }
    return filters.join(QStringLiteral(";;"));
}

QString addedText(int lcid, catalogue::Added id) {
    const std::string_view text = catalogue::text(lcid, id);
    // The catalogue text is UTF-8 and need not be null-terminated, so its length is passed along.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The small drawing of a layout: its sections from top to bottom, a several-log layout as
// two blocks of heading and sections, then the combined graph.
QPixmap layoutPicture(int code) {
    QPixmap pixmap(kPictureWidth, kPictureHeight);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    QFont font = painter.font();
    font.setPixelSize(9);
    painter.setFont(font);
    // The name is read as an optional leading 'M' (two blocks, each led by an "H" row), an
    // optional trailing '2' (a final combined-graph row) and two-letter sections in between. An
    // odd last letter is ignored.
    QString name = QString::fromLatin1(LoGrAl::name(code));
    const bool multi = name.startsWith(u'M');
    const bool combined = name.endsWith(u'2');
    if (multi) name.remove(0, 1);
    if (combined) name.chop(1);
    QStringList sections;
    for (int i = 0; i + 1 < name.size(); i += 2) sections << name.mid(i, 2);
    QStringList rows;
    const int blocks = multi ? 2 : 1;
    for (int b = 0; b < blocks; ++b) {
        if (multi) rows << QStringLiteral("H");
        rows << sections;
    }
    if (combined) rows << QStringLiteral("Gr*");
    // The rows share the 96 px between the 2-px margins. Seven rows get 13 px each; the max guard
    // keeps a name without sections from dividing by zero.
    const int h = (kPictureHeight - 4) / std::max<int>(1, static_cast<int>(rows.size()));
    int y = 2;
    for (const QString& row : rows) {
        // Rows are coloured by their first letter; "H" and any other letter get grey.
        const QColor fill = row.startsWith(u'L') ? QColor(200, 220, 255)
                            : row.startsWith(u'G') ? QColor(200, 255, 200)
                            : row.startsWith(u'A') ? QColor(255, 230, 190)
                                                   : QColor(230, 230, 230);
        const QRect box(4, y, kPictureWidth - 8, h - 2);
        painter.fillRect(box, fill);
        painter.drawRect(box);
        painter.drawText(box, Qt::AlignCenter, row == QStringLiteral("Gr*") ? QStringLiteral("Gr (all)") : row);
        y += h;
    }
    return pixmap;
}

} // namespace

THTMLForm::THTMLForm(QWidget* owner, int count, const void* records, int kind, const CommonData* data)
    : QDialog(owner), data_(data ? data : _QuenCommonData) {
    setObjectName(QStringLiteral("HTMLForm"));
    lcid_ = data_ ? data_->LanguageId : (AppLocale ? AppLocale->Lcid : 1033);
    QFont formFont = font();
    ApplyLanguageFont(formFont, lcid_);
    setFont(formFont);

    // A negative count becomes 0, and any kind other than 0 or 1 is treated as dive logs. The
    // untyped records pointer is read as a trip or as a log array to match that kind.
    RecordCount = count < 0 ? 0 : count;
    RecordKind = (kind == 0 || kind == 1) ? kind : 0;
    if (RecordKind == 1) trip_ = static_cast<const _tagTRAVELLOGSTRUCT*>(records);
    else logs_ = static_cast<const _tagDIVELOGSTRUCT*>(records);

    // The widget pointers below are created here, so this call must come before any caption is
    // set.
    BuildControls();

    setWindowTitle(Text(228));
    LogCheckBox->setText(Text(RecordKind == 1 ? 403 : 306));
    GraphCheckBox->setText(Text(332));
    PictureCheckBox->setText(Text(308));
    NothingRadioButton->setText(Text(321));
    // The colour and picture choices have no caption of their own (their buttons stand beside
    // them), so a screen reader gets their names here.
    ColorRadioButton->setAccessibleName(
        addedText(lcid_, catalogue::Added::BackgroundColorChoice));
    PictureRadioButton->setAccessibleName(
        addedText(lcid_, catalogue::Added::BackgroundImageChoice));
    ColorButton->setText(Text(322));
    PictureButton->setText(Text(323));
    SaveButton->setText(Text(324));
    PreviewBtn->setText(Text(309));
    CancelButton->setText(Text(catalogue::kMsgCancel));
    HelpButton->setText(Text(catalogue::kMsgHelp));

    Labels = html::HTMLLabels::FromCatalogue(lcid_);
    Labels.LoadUnits();
    // Runs last because it reads the built widgets' sizes and check boxes and ends by placing the
    // layout panels.
    FormCreate();
    formsize::FixAtLeast(*this, QSize(424, 330));
}

THTMLForm::~THTMLForm() {
    // Closes any help window this dialog opened through the record.
    if (data_) data_->CloseHelp();
    std::error_code ec;
    // The error_code form keeps exists from throwing. An empty PreviewDir, left when there is no
    // work folder, skips the deletion.
    if (!PreviewDir.empty() && std::filesystem::exists(PreviewDir, ec)) DeleteDirectory(PreviewDir, true);
}

std::string THTMLForm::Message(int id) const { return std::string(catalogue::text(lcid_, id)); }

QString THTMLForm::Text(int id) const { return QString::fromStdString(Message(id)); }

void THTMLForm::BuildControls() {
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(8, 6, 8, 6);
    top->setSpacing(4);

    auto* titleRow = new QHBoxLayout;
    auto* titleLabel = new QLabel(Text(318), this);
    titleLabel->setObjectName(QStringLiteral("TitleLabel"));
    TitleEdit = new QLineEdit(this);
    TitleEdit->setObjectName(QStringLiteral("TitleEdit"));
    TitleEdit->setMaxLength(kTitleMaxChars);
    titleRow->addWidget(titleLabel);
    titleRow->addWidget(TitleEdit, 1);
    top->addLayout(titleRow);

    auto* middle = new QHBoxLayout;
    auto* boxes = new QVBoxLayout;
    // Every contents box starts checked, and each click recomputes the offered layouts.
    auto makeBox = [&](const char* name) {
        auto* box = new QCheckBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setChecked(true);
        connect(box, &QCheckBox::clicked, this, &THTMLForm::CheckBoxClick);
        boxes->addWidget(box);
        return box;
    };
    LogCheckBox = makeBox("LogCheckBox");
    GraphCheckBox = makeBox("GraphCheckBox");
    PictureCheckBox = makeBox("PictureCheckBox");
    boxes->addStretch();
    middle->addLayout(boxes);

    SelectScrollBox = new QWidget(this);
    SelectScrollBox->setObjectName(QStringLiteral("SelectScrollBox"));
    SelectScrollBox->setFixedSize(313, 145);
    // One hidden panel is built for every layout code. Only codes with alternatives get the event
    // filter and the layoutCode property, so presses on other panels are left to QDialog.
    for (const int code : LoGrAl::AllCodes) {
        const QString name = QString::fromLatin1(LoGrAl::name(code));
        auto* panel = new QFrame(SelectScrollBox);
        panel->setObjectName(name + QStringLiteral("Panel"));
        panel->setFixedSize(kPanelWidth, kPanelHeight);
        panel->setToolTip(name);
        auto* image = new QLabel(panel);
        image->setObjectName(name + QStringLiteral("Image"));
        image->setGeometry((kPanelWidth - kPictureWidth) / 2, (kPanelHeight - kPictureHeight) / 2, kPictureWidth,
                           kPictureHeight);
        image->setPixmap(layoutPicture(code));
        if (html::HasAlternatives(code)) {
            // The picture label covers most of its panel, so both widgets are filtered to catch
            // presses anywhere on the panel.
            panel->installEventFilter(this);
            image->installEventFilter(this);
            panel->setProperty("layoutCode", code);
            image->setProperty("layoutCode", code);
        }
        panel->hide();
        // ShowLayouts and SelectPanel look panels up with at(), so every code OfferedLayouts can
        // return needs an entry here.
        panels_[code] = panel;
    }
    middle->addWidget(SelectScrollBox);
    top->addLayout(middle);

    auto* group = new QGroupBox(Text(320), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto* groupLayout = new QHBoxLayout(group);
    groupLayout->setContentsMargins(8, 2, 8, 4);
    auto* radios = new QVBoxLayout;
    radios->setSpacing(2);
    NothingRadioButton = new QRadioButton(group);
    NothingRadioButton->setObjectName(QStringLiteral("NothingRadioButton"));
    NothingRadioButton->setChecked(true);
    ColorRadioButton = new QRadioButton(group);
    ColorRadioButton->setObjectName(QStringLiteral("ColorRadioButton"));
    PictureRadioButton = new QRadioButton(group);
    PictureRadioButton->setObjectName(QStringLiteral("PictureRadioButton"));
    ColorButton = new QPushButton(group);
    ColorButton->setObjectName(QStringLiteral("ColorButton"));
    // Both buttons start disabled. PageInput reads their enabled state as the background choice,
    // and the radio handlers keep it in step.
    ColorButton->setEnabled(false);
    PictureButton = new QPushButton(group);
    PictureButton->setObjectName(QStringLiteral("PictureButton"));
    PictureButton->setEnabled(false);
    radios->addWidget(NothingRadioButton);
    auto* colorRow = new QHBoxLayout;
    colorRow->addWidget(ColorRadioButton);
    colorRow->addWidget(ColorButton);
    radios->addLayout(colorRow);
    auto* pictureRow = new QHBoxLayout;
    pictureRow->addWidget(PictureRadioButton);
    pictureRow->addWidget(PictureButton);
    radios->addLayout(pictureRow);
    groupLayout->addLayout(radios);
    BackColorPanel = new QFrame(group);
    BackColorPanel->setObjectName(QStringLiteral("BackColorPanel"));
    BackColorPanel->setFixedSize(73, 73);
    BackColorPanel->setAutoFillBackground(true);
    BackImage = new QLabel(group);
    BackImage->setObjectName(QStringLiteral("BackImage"));
    BackImage->setFixedSize(73, 73);
    BackImage->setAlignment(Qt::AlignCenter);
    BackImage->setScaledContents(true);
    // The colour and the picture take turns in one place.
    auto* preview = new QWidget(group);
    preview->setObjectName(QStringLiteral("BackPreview"));
    preview->setFixedSize(73, 73);
    auto* previewLayout = new QGridLayout(preview);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    // Both preview widgets share one grid cell; the radio handlers show at most one of them at a
    // time.
    BackColorPanel->setParent(preview);
    BackImage->setParent(preview);
    previewLayout->addWidget(BackColorPanel, 0, 0, Qt::AlignCenter);
    previewLayout->addWidget(BackImage, 0, 0, Qt::AlignCenter);
    groupLayout->addWidget(preview);
    top->addWidget(group);
    connect(NothingRadioButton, &QRadioButton::clicked, this, &THTMLForm::NothingRadioButtonClick);
    connect(ColorRadioButton, &QRadioButton::clicked, this, &THTMLForm::ColorRadioButtonClick);
    connect(PictureRadioButton, &QRadioButton::clicked, this, &THTMLForm::PictureRadioButtonClick);
    connect(ColorButton, &QPushButton::clicked, this, &THTMLForm::ColorButtonClick);
    connect(PictureButton, &QPushButton::clicked, this, &THTMLForm::PictureButtonClick);

    auto* buttons = new QHBoxLayout;
    SaveButton = new QPushButton(this);
    SaveButton->setObjectName(QStringLiteral("SaveButton"));
    SaveButton->setDefault(true);
    PreviewBtn = new QPushButton(this);
    PreviewBtn->setObjectName(QStringLiteral("PreviewBtn"));
    CancelButton = new QPushButton(this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    HelpButton = new QToolButton(this);
    HelpButton->setObjectName(QStringLiteral("HelpButton"));
    buttons->addStretch();
    buttons->addWidget(SaveButton);
    buttons->addWidget(PreviewBtn);
    buttons->addWidget(CancelButton);
    buttons->addWidget(HelpButton);
    top->addLayout(buttons);
    connect(SaveButton, &QPushButton::clicked, this, &THTMLForm::SaveButtonClick);
    connect(PreviewBtn, &QPushButton::clicked, this, &THTMLForm::PreviewBtnClick);
    connect(CancelButton, &QPushButton::clicked, this, &THTMLForm::CancelButtonClick);
    connect(HelpButton, &QToolButton::clicked, this, &THTMLForm::HelpButtonClick);
}

void THTMLForm::FormCreate() {
    BackPicturePath.clear();
    const std::string work = data_ ? data_->WorkFolder : std::string();
    // Preview pages go to "HTML" under the work folder, with a '/' added when the folder lacks
    // one. No work folder leaves PreviewDir empty, and PreviewBtnClick then does nothing.
    PreviewDir = work.empty() ? std::string() : (work.back() == '/' ? work : work + '/') + "HTML";
    // The picture label's size before any picture is chosen; PictureButtonClick later resizes the
    // label and fits pictures into this box.
    BackImageWidth = BackImage->width();
    BackImageHeight = BackImage->height();

    if (RecordKind == 0) {
        // A single log suggests its own heading as the title; any other count suggests a fixed
        // English title.
        TitleEdit->setText(RecordCount == 1 && logs_ ? QString::fromStdString(html::MakeHeading(logs_[0], lcid_))
                                                     : QStringLiteral("Diving Log"));
        if (!HasGraphPictures()) {
            GraphCheckBox->setChecked(false);
            GraphCheckBox->setEnabled(false);
        }
    } else {
        // A trip has no graph, so the graph box is unchecked, disabled and hidden.
        GraphCheckBox->setChecked(false);
        GraphCheckBox->setEnabled(false);
        GraphCheckBox->hide();
        TitleEdit->setText(RecordCount == 1 && trip_ ? QString::fromStdString(html::MakeHeading(*trip_, lcid_))
                                                     : QStringLiteral("Travel Log"));
    }
    // Album is offered only when at least one of the records has album entries.
    if (!HasAlbumItems()) {
        PictureCheckBox->setChecked(false);
        PictureCheckBox->setEnabled(false);
    }
    BackColorPanel->hide();
    QPalette palette = BackColorPanel->palette();
    palette.setColor(QPalette::Window, BackColor);
    BackColorPanel->setPalette(palette);
    BackImage->hide();
    ShowLayouts();
}

bool THTMLForm::HasGraphPictures() const {
    if (!data_ || !logs_) return false;
    for (int i = 0; i < RecordCount; ++i) {
        // A log counts as having a graph when "Graph<ID>.bmp" exists in the work folder, matched
        // without regard to case. The first hit ends the search.
        if (sys::findNoCase(data_->WorkFolder, "Graph" + std::to_string(logs_[i].ID) + ".bmp")) return true;
    }
    return false;
}

bool THTMLForm::HasAlbumItems() const {
    if (!data_) return false;
    // A trip is searched as one record, the logs as RecordCount records, and a missing record
    // pointer means none.
    const int n = RecordKind == 1 ? (trip_ ? 1 : 0) : (logs_ ? RecordCount : 0);
    for (int i = 0; i < n; ++i) {
        const int id = RecordKind == 1 ? trip_->ID : logs_[i].ID;
        const std::string name = RecordKind == 1 ? TripFolderName(id) : DiveFolderName(id);
        const auto folder = sys::findNoCase(data_->LogFolder, name);
        // A record without a folder in the log folder is skipped. One album with at least one
        // entry is enough.
        if (!folder) continue;
        std::vector<album::AlbumEntry> items;
        if (album::ReadAlbum(album::AlbumFilePath(*folder), items) >= 1) return true;
    }
    return false;
}

void THTMLForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The panels are placed again each time the dialog is shown, after the check boxes have their
    // final state.
    ShowLayouts();
}

void THTMLForm::CheckBoxClick() { ShowLayouts(); }

void THTMLForm::HideLayouts() {
    for (auto& [code, panel] : panels_) panel->hide();
    shown_.clear();
    // Save and Preview are enabled again here. ShowLayouts disables them once more when no layout
    // fits.
    SaveButton->setEnabled(true);
    PreviewBtn->setEnabled(true);
}

void THTMLForm::ShowLayouts() {
    HideLayouts();
    // The first flag is true for any count other than one, so an empty list is offered the
    // several-log layouts.
    const html::LayoutOffer offer = html::OfferedLayouts(RecordCount != 1, LogCheckBox->isChecked(),
                                                         GraphCheckBox->isChecked(), PictureCheckBox->isChecked());
    shown_ = offer.Shown;
    for (size_t i = 0; i < shown_.size(); ++i) {
        QFrame* panel = panels_.at(shown_[i]);
        // The i-th offered layout stands at x = i * 104; the third is at 208.
        panel->move(static_cast<int>(i) * kPanelStep, kPanelTop);
        panel->show();
    }
    if (offer.Default == 0) {
        SaveButton->setEnabled(false);
        PreviewBtn->setEnabled(false);
    }
    // A default of 0 still goes through SelectPanel, so Layout becomes 0 and no panel is framed.
    SelectPanel(offer.Default);
}

std::vector<int> THTMLForm::ShownLayouts() const { return shown_; }

void THTMLForm::SelectPanel(int code) {
    Layout = code;
    for (const int shown : shown_) {
        QFrame* panel = panels_.at(shown);
        if (shown == code) {
            panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            panel->setLineWidth(3);
        } else {
            panel->setFrameStyle(QFrame::NoFrame);
        }
    }
}

void THTMLForm::LayoutClick(int code) {
    if (!html::HasAlternatives(code)) return;
    // A code that is not among the shown panels, or has no alternatives, leaves the choice
    // unchanged.
    if (std::find(shown_.begin(), shown_.end(), code) == shown_.end()) return;
    SelectPanel(code);
}

bool THTMLForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        const QVariant code = watched->property("layoutCode");
        if (code.isValid()) {
            LayoutClick(code.toInt());
            // The press is consumed, so the label and the panel never see it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void THTMLForm::NothingRadioButtonClick() {
    ColorButton->setEnabled(false);
    PictureButton->setEnabled(false);
    BackColorPanel->hide();
    BackImage->hide();
}

void THTMLForm::ColorRadioButtonClick() {
    ColorButton->setEnabled(true);
    BackColorPanel->show();
    PictureButton->setEnabled(false);
    BackImage->hide();
}

void THTMLForm::PictureRadioButtonClick() {
    ColorButton->setEnabled(false);
    BackColorPanel->hide();
    PictureButton->setEnabled(true);
    BackImage->show();
}

void THTMLForm::ColorButtonClick() {
    QColorDialog dialog(BackColor, this);
    dialog.setObjectName(QStringLiteral("BackColorDialog"));
    if (dialogs::exec(dialog) != QDialog::Accepted) return;
    // A cancelled colour dialog keeps the previous colour and the swatch.
    BackColor = dialog.currentColor();
    QPalette palette = BackColorPanel->palette();
    palette.setColor(QPalette::Window, BackColor);
    BackColorPanel->setPalette(palette);
}

QSize THTMLForm::BackImageBox(int w, int h, int W, int H) {
    // A box with no area is returned unchanged.
    if (W <= 0 || H <= 0) return QSize(W, H);
    // Pictures are shrunk by a whole factor: 200x400 in 73x73 gives factor 5 and 40x73, and
    // 400x200 gives 73x40. A square picture, or one that already fits, fills the whole box, since
    // the label scales its contents.
    if (w < h && h > H) {
        const int factor = h / H;
        return QSize(w / factor, H);
    }
    if (h < w && w > W) {
        const int factor = w / W;
        return QSize(W, h / factor);
    }
    return QSize(W, H);
}

void THTMLForm::PictureButtonClick() {
    // The page takes a PNG as a picture (converted to JPEG), so the choices list it: among the
    // image files and as a type of its own.
    const QString png = addedText(lcid_, catalogue::Added::PngFileFilter);
    // The PNG pattern is the text after the last '|' of the PNG filter. It is appended to message
    // 617's pattern list, and messages 614 and 616 and the PNG filter follow as further pairs.
    const QString pngPattern = png.mid(png.lastIndexOf(u'|') + 1);
    const QString filter =
        qtFilter(Text(617) + u';' + pngPattern + u'|' + Text(614) + u'|' + Text(616) + u'|' + png);
    const QString file = dialogs::getOpenFileName(this, QString(), QString(), filter);
    // Cancelling forgets any earlier picture, so PageInput then writes no picture background.
    if (file.isEmpty()) {
        BackPicturePath.clear();
        return;
    }
    BackImage->hide();
    BackImage->setScaledContents(true);
    QImage probe;
    QSize box(BackImageWidth, BackImageHeight);
    probe = sysgui::ReadImageFile(file);
    // An unreadable file keeps the full 73x73 box and shows a null pixmap. Its path is still
    // remembered below.
    if (!probe.isNull()) box = BackImageBox(probe.width(), probe.height(), BackImageWidth, BackImageHeight);
    BackImage->setFixedSize(box);
    BackImage->setPixmap(QPixmap::fromImage(probe));
    BackImage->show();
    BackPicturePath = file.toStdString();
}

html::HTMLPageInput THTMLForm::PageInput() const {
    html::HTMLPageInput in;
    in.Layout = Layout;
    in.RecordKind = RecordKind;
    in.RecordCount = RecordCount;
    in.Logs = logs_;
    in.Trip = trip_;
    in.Title = TitleEdit->text().toStdString();
    // The background follows the buttons' enabled state. Picture mode also needs a chosen file;
    // otherwise BackgroundMode keeps the struct's default.
    if (ColorButton->isEnabled()) {
        in.BackgroundMode = html::Background::Color;
        // Packed as 0xRRGGBB: red 255, green 128, blue 0 give 0xFF8000.
        in.BackColor = static_cast<std::uint32_t>((BackColor.red() << 16) | (BackColor.green() << 8) | BackColor.blue());
    } else if (PictureButton->isEnabled() && !BackPicturePath.empty()) {
        in.BackgroundMode = html::Background::Picture;
        in.BackPicturePath = BackPicturePath;
    }
    if (data_) {
        in.WorkFolder = data_->WorkFolder;
        in.LogFolder = data_->LogFolder;
    }
    in.PreviewDir = PreviewDir;
    in.Labels = Labels;
    // The page is encoded for the system's current ANSI code page, not for the dialog's language.
    in.CodePage = sys::ansiCodePage();
    return in;
}

void THTMLForm::ShowMessageBox(int id) { msgbox::show(Text(id), Text(kProductNameMsg), msgbox::MB_OK, this); }

bool THTMLForm::WritePage(const std::string& path) {
    const html::HTMLPageInput input = PageInput();
    html::THTMLWriter writer(input);
    const html::WriteResult result = writer.WritePage(path);
    if (result == html::WriteResult::Written) return true;
    // A result whose MessageOf is 0 fails without a message box.
    if (const int message = html::MessageOf(result)) ShowMessageBox(message);
    return false;
}

std::string THTMLForm::SuggestedFileName() const {
    if (RecordKind == 1) {
        const TDateTime start = trip_ ? trip_->Start : 0.0, end = trip_ ? trip_->End : 0.0;
        // Start and end dates are both printed with four-digit years ("yyy" counts as three y),
        // giving "travel-<start>-<end>.htm".
        return "travel-" + html::FormatDateTime("yyyymmdd-", start) + html::FormatDateTime("yyymmdd", end) + ".htm";
    }
    // Named after the first log's date and time; with no logs the TDateTime is 0.
    return "dive-" + html::FormatDateTime("yyyymmdd-hhnn", logs_ && RecordCount > 0 ? logs_[0].Date : 0.0) + ".htm";
}

QString THTMLForm::PageFileName(const QString& typed) {
    const QString base = QFileInfo(typed).completeBaseName();
    for (const QLatin1String suffix : {QLatin1String(".htm"), QLatin1String(".html")})
        if (typed.endsWith(suffix, Qt::CaseInsensitive) && !base.isEmpty()) return typed;
    return typed + QStringLiteral(".htm");
}

void THTMLForm::SaveButtonClick() {
    const QString filter = qtFilter(Text(634) + u'|' + Text(635));
    QString offered = QString::fromStdString(SuggestedFileName());
    for (;;) {
        // The dialog would ask about the name as typed; "Red Sea 2.5" is written as
        // "Red Sea 2.5.htm", so the question is asked here about the file that is written.
        const QString typed = dialogs::getSaveFileName(this, QString(), offered, filter, false, QStringLiteral("htm"));
        // An empty name means the save dialog was cancelled.
        if (typed.isEmpty()) return;
        const QString file = PageFileName(typed);
        if (QFileInfo::exists(file)) {
            QString question = QString::fromStdString(std::string(catalogue::text(lcid_, catalogue::Added::ReplaceFile)));
            // The catalogue question carries a "%s" placeholder, which is filled with the path in
            // native separators.
            question.replace(QLatin1String("%s"), QDir::toNativeSeparators(file));
            if (msgbox::show(question, Text(228), msgbox::MB_YESNO | msgbox::MB_ICONWARNING, this) != msgbox::IDYES) {
                // Answering No offers the resolved name again and repeats the dialog.
                offered = file;
                continue;
            }
        }
        // The dialog closes only after a complete write; on failure WritePage has shown the
        // message and the dialog stays open.
        if (WritePage(file.toStdString())) done(dialogs::mrOk);
        return;
    }
}

void THTMLForm::PreviewBtnClick() {
    // An empty path makes WritePage write the preview page into PreviewDir.
    if (PreviewDir.empty() || !WritePage(std::string())) return;
    const std::string page = (PreviewDir.back() == '/' ? PreviewDir : PreviewDir + '/') + html::kPreviewPageName;
    // The current folder is switched to the program folder before the page is opened.
    if (data_) QDir::setCurrent(QString::fromStdString(data_->ProgramFolder));
    std::error_code ec;
    // Message 546 is shown when writing reported success but the preview page is not on disk.
    if (!std::filesystem::exists(page, ec)) {
        msgbox::show(Text(546), Text(kProductNameMsg), msgbox::MB_OK, this);
        return;
    }
    shell::openWithDesktop(QString::fromStdString(page));
}

void THTMLForm::CancelButtonClick() { done(dialogs::mrCancel); }

void THTMLForm::HelpButtonClick() {
    if (!data_) return;
    data_->ShowHelp(RecordKind == 1 ? "QTNX.chm::/HTML/HTML.html#output_html_travel"
                                    : "QTNX.chm::/HTML/HTML.html#output_html_log");
}

// Any result other than mrOk, including a close through Escape, ends the dialog as mrCancel.
void THTMLForm::done(int result) { QDialog::done(result == dialogs::mrOk ? dialogs::mrOk : dialogs::mrCancel); }
