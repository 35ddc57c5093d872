/*
 * Implements the folder chooser dialog and its folder list. TDirectoryListBox lists the opened
 * folder's path as indented entries, one per component, then its sorted sub-folders; moving the
 * current entry only changes the folder in use and emits Changed, while activation relists.
 * TDirSelectForm builds its widgets in build, fills texts and volumes in FormCreate, and opens the
 * first folder on its first show. On every Changed it syncs the volume combo and the free-space
 * status, and OK checks the mode's marker file before closing.
 */
#include "morvane/dialogs/DirSelectUnit.h"

#include "common/Localestring.h"
#include "common/Qncommon.h"
#include "morvane/core/Managedirunit.h"
#include "platform/sys/FileNames.h"
#include "platform/sys/Folders.h"
#include "platform/sys/gui/DialogService.h"
#include "platform/sys/gui/MessageBoxService.h"
#include "platform/sys/gui/Pump.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStorageInfo>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

using catalogue::kMsgCancel, catalogue::kMsgHelp, catalogue::kMsgOk;
constexpr int kMsgSelectFolder = 367;
constexpr int kMsgSpecifyPath = 368;
constexpr int kMsgCreateFolder = 370;
constexpr int kMsgMyDocuments = 451;
constexpr int kMsgFree = 452;
constexpr int kMsgInputFolderName = 487;
constexpr int kMsgFolderCreationFailed = 528;
constexpr const char* kHelpTopic = "QTNX.chm::/FolderSelect/FolderSelect.html";

// The depth of an entry in the folder tree, drawn as its indent.
constexpr int kDepthRole = Qt::UserRole + 1;

// Draws each entry of the folder list indented by its depth, as a tree shows it.
class FolderDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem indented(option);
        // The painted rectangle starts further right by the indent, so the icon and the text move
        // together.
        indented.rect.setLeft(option.rect.left() + indentOf(option, index));
        QStyledItemDelegate::paint(painter, indented, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The width grows by the same indent, so a deep entry's text is not cut off.
        size.rwidth() += indentOf(option, index);
        return size;
    }

private:
    static int indentOf(const QStyleOptionViewItem& option, const QModelIndex& index) {
        // Two average character widths per level: at depth 3 with 7-pixel characters the indent is
        // 3 * 7 * 2 = 42 pixels.
        return index.data(kDepthRole).toInt() * option.fontMetrics.averageCharWidth() * 2;
    }
};

bool isDirectory(const std::string& path) {
    std::error_code ec;
    // The error_code overload never throws; any filesystem error counts as not a directory.
    return !path.empty() && fs::is_directory(path, ec);
}

// Fills the first "%d" and "%s" of a catalogue text; 64-bit so large volumes stay right.
QString fillCountText(QString text, std::uint64_t count, const QString& unit) {
    // Each placeholder is replaced only at its first occurrence, and a missing one is simply
    // skipped.
    const int d = text.indexOf(QLatin1String("%d"));
    if (d >= 0) text.replace(d, 2, QString::number(count));
    const int s = text.indexOf(QLatin1String("%s"));
    if (s >= 0) text.replace(s, 2, unit);
    return text;
}

} // namespace

namespace dirselect {

QString FreeSpaceText(std::uint64_t freeBytes) {
    // Integer division decides the unit: 5000 bytes gives "4 KB", while 1023 bytes gives 0 KiB and
    // falls back to "1023 Byte".
    const std::uint64_t k = freeBytes / 1024;
    if (k > 0) return fillCountText(LocaleText(kMsgFree), k, QStringLiteral("KB"));
    return fillCountText(LocaleText(kMsgFree), freeBytes, QStringLiteral("Byte"));
}

std::string MarkerFileOf(int mode) {
    // Modes are compared as whole values, so a combination of mode flags demands no marker file.
    if (mode == kModeUserSet) return "USERSET.LST";
    if (mode == kModeGraphConf) return "ZENGRPH.COF";
    return {};
}

bool CreateSubFolder(const std::string& shown, const std::string& name, std::string& created) {
    // The parent must already exist as a folder; an empty name fails before any path work.
    if (name.empty() || !isDirectory(shown)) return false;
    // Backslashes the user typed become separators before the path is split into its parts.
    const fs::path relative(sys::toSlashes(name));
    if (relative.is_absolute()) return false;
    // Rejecting every ".." part keeps the new folder inside `shown`: "a\..\..\b" fails here.
    for (const auto& part : relative)
        if (part == "..") return false;
    const fs::path target = fs::path(shown) / relative;
    std::error_code ec;
    // One level only: a missing parent or an existing folder is a failure.
    if (!fs::create_directory(target, ec) || ec) return false;
    // lexically_normal folds "." parts, and trailing separators are stripped, matching the form
    // SetDirectory stores.
    created = target.lexically_normal().string();
    while (created.size() > 1 && created.back() == '/') created.pop_back();
    return true;
}

std::string MyDocumentsFolder() {
    // Qt gives an empty string when the platform has no documents location.
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty()) return {};
    const std::string path = docs.toStdString();
    // Creates the folder when it is missing; if that fails the result is empty, so callers fall
    // back.
    if (!sys::ensureDir(path)) return {};
    return path;
}

} // namespace dirselect

TDirectoryListBox::TDirectoryListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new FolderDelegate(this));
    // Activation (double click or Enter) opens the entry's folder, which relists the whole tree.
    connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        if (item) SetDirectory(item->data(Qt::UserRole).toString().toStdString());
    });
    connect(this, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* current) {
        // While SetDirectory rebuilds the list, current-item changes from clear() and the new
        // items are ignored, so none of them puts a folder in use.
        if (!listing_) takeEntry(current);
    });
    // The highlight stays on the folder in use, even after a Ctrl click on it.
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        // Any selection change that leaves the entry in use unselected is undone by reselecting
        // that entry.
        if (!listing_ && inUse_ && !inUse_->isSelected())
            selectionModel()->select(indexFromItem(inUse_), QItemSelectionModel::ClearAndSelect);
    });
}

void TDirectoryListBox::SetDirectory(const std::string& folder) {
    std::error_code ec;
    // The folder is made absolute and normalized first, so every entry's stored path is absolute.
    fs::path path = fs::absolute(fs::path(folder), ec).lexically_normal();
    // Trailing separators are stripped next, except for a lone "/", so "/data/" and "/data" list
    // alike.
    std::string text = path.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    directory_ = text;

    // listing_ stays true until the list is rebuilt, muting the currentItemChanged and selection
    // handlers.
    listing_ = true;
    // inUse_ must be dropped before clear() deletes the item it points to.
    inUse_ = nullptr;
    clear();
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon, nullptr, this);
    auto addEntry = [this, &closed](const std::string& name, const fs::path& full, int depth) {
        auto* item = new QListWidgetItem(closed, QString::fromStdString(name), this);
        item->setData(Qt::UserRole, QString::fromStdString(full.string()));
        item->setData(kDepthRole, depth);
        return item;
    };
    int depth = 0;
    fs::path built;
    // One entry per path component from the root down, each one level deeper: "/data/logs" gives
    // "/" at depth 0, "data" at 1 and "logs" at 2.
    for (const auto& part : fs::path(directory_)) {
        built /= part;
        addEntry(part.string(), built, depth++);
    }
    // The last ancestor entry is the opened folder itself; its sub-folders are appended after it.
    QListWidgetItem* opened = item(count() - 1);
    std::vector<std::string> children;
    // Unreadable folders are skipped; any other error ends the listing, keeping what was read so
    // far.
    for (fs::directory_iterator it(directory_, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code typeEc;
        // Entries whose type cannot be read are left out.
        if (it->is_directory(typeEc)) children.push_back(it->path().filename().string());
    }
    std::sort(children.begin(), children.end());
    // After the loop depth is one past the opened folder's, so the sorted sub-folders sit one
    // level below it.
    for (const auto& child : children) addEntry(child, fs::path(directory_) / child, depth);
    setCurrentItem(opened);
    // Marked while listing_ is still set, so the selection handler does not react to markInUse's
    // own selection.
    markInUse(opened);
    listing_ = false;
    // Changed fires after every relisting, even when the folder is the same as before.
    emit Changed();
}

void TDirectoryListBox::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The base view handles the key first, so an activated entry has already been opened.
    QListWidget::keyPressEvent(event);
    // The view passes Enter on after activating the entry, and the dialog would take it as OK:
    // a keyboard user could never go down into a folder.
    if (enter && currentItem()) event->accept();
}

void TDirectoryListBox::takeEntry(QListWidgetItem* entry) {
    // Taking the entry already in use does nothing and emits no Changed.
    if (!entry || entry == inUse_) return;
    // Only the folder in use changes; the list keeps its entries, so nothing moves under the
    // mouse.
    directory_ = entry->data(Qt::UserRole).toString().toStdString();
    markInUse(entry);
    emit Changed();
}

void TDirectoryListBox::markInUse(QListWidgetItem* entry) {
    if (inUse_) {
        // The previous entry loses its bold font and gets back the closed-folder icon.
        inUse_->setData(Qt::FontRole, QVariant());
        inUse_->setIcon(style()->standardIcon(QStyle::SP_DirClosedIcon, nullptr, this));
    }
    inUse_ = entry;
    if (!entry) return;
    QFont bold = font();
    bold.setBold(true);
    entry->setFont(bold);
    entry->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon, nullptr, this));
    // The selection is forced onto the entry, clearing any other.
    selectionModel()->select(indexFromItem(entry), QItemSelectionModel::ClearAndSelect);
}

// Keeps mode kModeNone and no initial folder, so FormActivate starts from its fallbacks.
TDirSelectForm::TDirSelectForm(QWidget* owner) : QDialog(owner) { build(); }

TDirSelectForm::TDirSelectForm(QWidget* owner, int mode, const std::string& initialFolder) : QDialog(owner) {
    Mode = mode;
    InitialFolder = initialFolder;
    build();
}

TDirSelectForm::~TDirSelectForm() {
    // Closes the common-data help window when the dialog is destroyed.
    if (_QuenCommonData) _QuenCommonData->CloseHelp();
}

void TDirSelectForm::build() {
    setObjectName(QStringLiteral("DirSelectForm"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Select Folder"));
    resize(404, 311);
    if (_QuenCommonData) {
        QFont f = font();
        _QuenCommonData->ApplyFont(f);
        setFont(f);
    }
    SelectLabel = new QLabel(this);
    SelectLabel->setObjectName(QStringLiteral("SelectLabel"));
    DriveComboBox = new QComboBox(this);
    DriveComboBox->setObjectName(QStringLiteral("DriveComboBox"));
    DirectoryListBox = new TDirectoryListBox(this);
    DirectoryListBox->setObjectName(QStringLiteral("DirectoryListBox"));
    auto makeButton = [this](const char* name) {
        auto* button = new QPushButton(this);
        button->setObjectName(QString::fromLatin1(name));
        // No button becomes the default by getting focus; only OK is the default, so Enter reaches
        // OK unless the list keeps it.
        button->setAutoDefault(false);
        return button;
    };
    OkButton = makeButton("OkButton");
    OkButton->setDefault(true);
    CancelButton = makeButton("CancelButton");
    CreateButton = makeButton("CreateButton");
    btnMyDoc = makeButton("btnMyDoc");
    HelpButton = makeButton("HelpButton");
    sbBar = new QStatusBar(this);
    sbBar->setObjectName(QStringLiteral("sbBar"));
    sbBar->setSizeGripEnabled(false);

    auto* buttons = new QVBoxLayout;
    for (auto* b : {OkButton, CancelButton, CreateButton, btnMyDoc, HelpButton}) buttons->addWidget(b);
    buttons->addStretch();
    auto* left = new QVBoxLayout;
    left->addWidget(SelectLabel);
    left->addWidget(DriveComboBox);
    left->addWidget(DirectoryListBox);
    auto* row = new QHBoxLayout;
    row->addLayout(left, 1);
    row->addLayout(buttons);
    auto* top = new QVBoxLayout(this);
    top->addLayout(row, 1);
    top->addWidget(sbBar);

    connect(DirectoryListBox, &TDirectoryListBox::Changed, this, [this] { DirectoryListBoxChange(); });
    // activated fires only on a user's choice, so DirectoryListBoxChange's setCurrentIndex does
    // not reopen the root; an entry without a root path does nothing.
    connect(DriveComboBox, &QComboBox::activated, this, [this](int index) {
        const QString root = DriveComboBox->itemData(index).toString();
        if (!root.isEmpty()) DirectoryListBox->SetDirectory(root.toStdString());
    });
    connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
    connect(CreateButton, &QPushButton::clicked, this, [this] { CreateButtonClick(); });
    connect(btnMyDoc, &QPushButton::clicked, this, [this] { btnMyDocClick(); });
    connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });
    // Runs after every widget exists, since it fills their texts and the volume list.
    FormCreate();
}

void TDirSelectForm::fillDrives() {
    DriveComboBox->clear();
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        // Volumes that are not valid and ready are left out of the list.
        if (!volume.isValid() || !volume.isReady()) continue;
        // The root path is both the text and the data; DirectoryListBoxChange finds the entry with
        // findData.
        DriveComboBox->addItem(volume.rootPath(), volume.rootPath());
    }
}

void TDirSelectForm::FormCreate() {
    setWindowTitle(LocaleText(kMsgSelectFolder));
    SelectLabel->setText(LocaleText(kMsgSpecifyPath));
    OkButton->setText(LocaleText(kMsgOk));
    CancelButton->setText(LocaleText(kMsgCancel));
    HelpButton->setText(LocaleText(kMsgHelp));
    CreateButton->setText(LocaleText(kMsgCreateFolder));
    btnMyDoc->setText(LocaleText(kMsgMyDocuments));
    fillDrives();
}

void TDirSelectForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show opens a folder; later shows keep the user's place.
    if (!activated_) {
        activated_ = true;
        FormActivate();
    }
}

void TDirSelectForm::FormActivate() {
    // Set here too, so a FormActivate called before the dialog is shown is not repeated on the
    // first show.
    activated_ = true;
    sbBar->clearMessage();
    std::string first;
    // Fallbacks in order: the initial folder if it exists, then the documents folder, then the log
    // folder, then the program folder.
    if (isDirectory(InitialFolder)) first = InitialFolder;
    else first = dirselect::MyDocumentsFolder();
    if (first.empty()) {
        if (_QuenCommonData && isDirectory(_QuenCommonData->LogFolder)) first = _QuenCommonData->LogFolder;
        else first = sys::programDir();
    }
    DirectoryListBox->SetDirectory(first); // refreshes the free-space text
    // The keyboard starts on the folder in use. In the drive list, the first arrow key would put
    // another volume's root in use and Enter would take it before the user saw the folder.
    DirectoryListBox->setFocus(Qt::OtherFocusReason);
}

void TDirSelectForm::DirectoryListBoxChange() {
    // The root of the volume holding the folder in use; when the combo has no such root it keeps
    // its last choice.
    const QString root = QStorageInfo(QString::fromStdString(DirectoryListBox->Directory())).rootPath();
    const int index = DriveComboBox->findData(root);
    if (index >= 0) DriveComboBox->setCurrentIndex(index);
    sbBar->showMessage(dirselect::FreeSpaceText(GetFreeDiskSpace(DirectoryListBox->Directory())));
    // Repainted at once, so the new text shows even before the event loop runs again.
    sbBar->repaint();
}

void TDirSelectForm::OkButtonClick() {
    // A mode that demands a marker file closes with OK only when that file is in the folder in
    // use.
    const std::string marker = dirselect::MarkerFileOf(Mode);
    if (!marker.empty()) {
        std::error_code ec;
        if (!fs::is_regular_file(fs::path(DirectoryListBox->Directory()) / marker, ec)) {
            // No text of its own exists for this box: the catalogue's fallback under the product name.
            if (_QuenCommonData) _QuenCommonData->ShowMessage(catalogue::kMsgEnvironmentBroken, catalogue::kMsgProductName, this);
            else msgbox::show(LocaleText(catalogue::kMsgEnvironmentBroken), LocaleText(catalogue::kMsgProductName),
                              msgbox::MB_OK | msgbox::MB_ICONWARNING, this);
            return;
        }
    }
    done(dialogs::mrOk);
}

void TDirSelectForm::CancelButtonClick() { done(dialogs::mrCancel); }

void TDirSelectForm::CreateButtonClick() {
    QInputDialog query(this);
    query.setWindowTitle(windowTitle());
    query.setLabelText(LocaleText(kMsgInputFolderName));
    query.setTextValue(QString());
    // A cancelled query or an empty name creates nothing and shows no message.
    if (dialogs::exec(query) != dialogs::mrOk) return;
    const QString name = query.textValue();
    if (name.isEmpty()) return;
    std::string created;
    const bool ok = dirselect::CreateSubFolder(DirectoryListBox->Directory(), name.toStdString(), created);
    // Pending events are processed after the query closes and before the list is relisted or the
    // message shown.
    pump::pumpMessages();
    if (ok) {
        // The new folder is opened and put in use.
        DirectoryListBox->SetDirectory(created);
        return;
    }
    // Every failure of CreateSubFolder, whether an existing folder, a missing parent or a ".."
    // part, shows the same message.
    msgbox::show(LocaleText(kMsgFolderCreationFailed), windowTitle(), msgbox::MB_OK | msgbox::MB_ICONWARNING, this);
}

void TDirSelectForm::btnMyDocClick() {
    const std::string docs = dirselect::MyDocumentsFolder();
    if (!docs.empty()) DirectoryListBox->SetDirectory(docs);
}

void TDirSelectForm::HelpButtonClick() {
    if (_QuenCommonData) _QuenCommonData->ShowHelp(kHelpTopic);
}
