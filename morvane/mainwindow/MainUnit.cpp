// The main window's construction, its close with the text backup, and its destruction.
#include "morvane/mainwindow/MainUnit.h"

#include "morvane/editors/Albunit.h"

#include "common/Localestring.h"
#include "common/Qncommon.h"
#include "morvane/core/LogBook.h"
#include "morvane/graph/GraphUnit.h"
#include "morvane/mainwindow/InfoPanels.h"
#include "morvane/mainwindow/LogFolderChoice.h"
#include "morvane/mainwindow/SplashUnit.h"
#include "morvane/mainwindow/WorkingUnit.h"
#include "pellivar/Pellivar.h"
#include "platform/db/Table.h"
#include "platform/sys/Folders.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/Locale.h"
#include "platform/sys/gui/MessageBoxService.h"
#include "platform/sys/gui/Pump.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <stdexcept>

TMainForm* MainForm = nullptr;

namespace {

// Spelled as the settings library, which owns the file, spells it.
constexpr const char* kMachineIni = "QUENTARO.INI";
constexpr int kMsgLogFolderNoSpace = 534; // "Log folder cannot be created. There is not enough disk space."
constexpr int kMsgWorkArea = 535;         // "Work Area cannot be created."
constexpr int kMsgUserConfArea = 536;     // "User Config Area cannot be created."
constexpr int kProgramGeneration = 4;
constexpr int kInfoPanelDesignWidth = 330;

// Windows' show commands in a stored placement.
constexpr std::uint32_t SW_SHOWNORMAL = 1;
constexpr std::uint32_t SW_SHOWMINIMIZED = 2;
constexpr std::uint32_t SW_SHOWMAXIMIZED = 3;

std::string readProfile(const char* section, const char* key, int size) {
    std::vector<char> buf(static_cast<size_t>(size) + 1, '\0');
    get_prof_string(section, key, kMachineIni, size + 1, buf.data());
    return std::string(buf.data());
}

void writeProfile(const char* section, const char* key, const std::string& value) {
    std::string copy = value;
    set_prof_string(section, key, copy.data(), kMachineIni);
}

std::string withSlash(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

std::runtime_error startupError(int messageId, const std::string& glue, const std::string& path) {
    return std::runtime_error(LocaleText(messageId).toStdString() + glue + path);
}

} // namespace

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
    // The application object stores the form before its constructor runs; the busy windows
    // and every service reach the window through it.
    MainForm = this;
    setWindowTitle(QString::fromUtf8(kApplicationTitle));
    // The log book's tables are read on threads of their own while the window is built; the
    // open below takes those rows when the files are still what was read. Whatever it did not
    // take (the book opened in another folder) is dropped once it has opened, or has failed to.
    StartFolder = sys::currentFolder();
    const auto configuredLogDir = [this] {
        return WholeLogFolder(readProfile("Config", "Nx Log Dir", kLogDirSettingBytes), StartFolder);
    };
    std::vector<db::TReadAhead> readAhead;
    try {
        readAhead = ReadAheadLogBook(withSlash(sys::programDir()), configuredLogDir());
    } catch (...) {
        // The start below meets the same trouble and tells it.
    }
    CreateComponents();
    CreateActions();
    CreateMenusAndToolBar();
    ConnectMainGraph();

    // The Paradox engine's network directory has no counterpart: SQLite needs no shared
    // control folder.

    Lcid = sys::userLocaleId();
    delete AppLocale;
    AppLocale = new CLocaleString(Lcid);

    StartingUp = true;
    BusyLevel = 0;
    ConfigForm = nullptr;
    TripIds.clear();

    LogBook = std::make_unique<TLogBook>(*this);
    LogBook->ShowTextBox = [this](const std::string& text, unsigned flags) {
        return msgbox::show(QString::fromStdString(text), QString::fromUtf8(kApplicationTitle), flags, this);
    };
    LogTable().OnFilterRecord = [this](db::TTable& table, bool& accept) { LogTableFilterRecord(table, accept); };

    try {
        TopDir = withSlash(sys::programDir());
        writeProfile("Config", "Nx Top Dir", TopDir);
        writeProfile("Config", "Version", std::to_string(kProgramGeneration));

        const std::string configured = configuredLogDir();
        const TLogFolderChoice logDir = ChooseLogFolder(TopDir, configured, sys::ensureDir);
        if (!logDir.ok) throw startupError(kMsgLogFolderNoSpace, " : ", logDir.wanted);
        // A book the user keeps in a refused folder is not opened; looked for before the work
        // folder is emptied, and told once the book in "Log/" is open.
        const bool bookRefused = logDir.refusal != TLogFolderRefusal::None && HoldsLogBook(configured);
        // A configured folder that is only missing for now must not be forgotten: it goes back
        // into the settings when this session ends (FormClose).
        if (!logDir.kept.empty()) KeptLogDir = logDir.kept;
        if (!sys::ensureDir(TopDir + "USERCONF/"))
            throw startupError(kMsgUserConfArea, " : ", TopDir + "USERCONF/");
        // The window's settings are read below: they are the user's own, put back first.
        TakeUpKeptSettings();
        if (!sys::ensureDir(TopDir + "Work/")) throw startupError(kMsgWorkArea, "", TopDir + "Work/");
        DeleteFolder(TopDir + "Work/", false);

        SetLogFolder(logDir.folder);
        readAhead.clear();
        if (bookRefused)
            ShowTextBox(QString::fromStdString(RefusedBookText(configured, logDir.refusal)),
                        msgbox::MB_OK | msgbox::MB_ICONWARNING);
    } catch (...) {
        // Nothing of the start-up may stay on screen under the entry's error box.
        MainForm = nullptr;
        delete SplashForm;
        SplashForm = nullptr;
        delete WorkingForm;
        WorkingForm = nullptr;
        delete AppLocale;
        AppLocale = nullptr;
        TripIds.clear();
        throw;
    }

    BeginWork();
    UserCnf = std::make_unique<TMemIniFile>(sys::iniFilePath(TopDir + "USERCONF/USER.CNF"));
    RestorePlacement();
    LookupFields.clear();
    ColumnCount = 0;
    IdleJobRunning = false;
    ColumnWidthReset = false;
    setEnabled(false);
    TravelInfoPanel->hide();
    LogInfoPanel->hide();
    LogList->hide();
    AlbumPanel->hide();
    Album = nullptr;
    SetCaptions();
    QFont f = font();
    SetLanguageFont(f);
    setFont(f);
    LogList->setFont(f);
    SetSearchMode(false);
    ClearLogPanel();
    ClearTripPanel();
    NormalizeShortDateFormat();
    SetupHelp();

    FormCreate();
}

void TMainForm::FormCreate() {
    SetStatusText(0, LocaleText(loglist::kMsgRecordCount) + QStringLiteral(" : ") +
                         QString::number(RecordCountOf(LogTable())));
    InfoPanelWidth = InfoPanel->width();
    SetAlbumView(false);
    SetDisplayMode(0);
    ShowInfoPanel(true);
    ShowGraphWindow(false);
    RequestLogListRebuild();
    LoadMeasureUnits();
    SetSearchMode(LoadSearchConditions() != 0);
    LogUpdateTimer->setInterval(50);
    setMinimumSize(800, 568);
}

TMainForm::~TMainForm() {
    LogUpdateTimer->stop();
    TravelDecideTimer->stop();
    StrokeRepeatTimer->stop();
    bufferedTextTimer_->stop();
    if (UserCnf) UserCnf->UpdateFile();
    UserCnf.reset();
    delete AppLocale;
    AppLocale = nullptr;
    TripIds.clear();
    // The album's clips live on AlbumPanel, which goes with the window's children.
    delete Album;
    Album = nullptr;
    if (!TopDir.empty()) DeleteFolder(TopDir + "Work/", false);
    // The wait windows have no parent, so nothing else would take them down.
    delete SplashForm;
    SplashForm = nullptr;
    delete WorkingForm;
    WorkingForm = nullptr;
    // Rows go before the form's members, so no row handler reaches a half-destroyed form.
    LogList->blockSignals(true);
    LogList->clear();
    if (MainForm == this) MainForm = nullptr;
}

void TMainForm::closeEvent(QCloseEvent* event) {
    if (FormClose()) {
        // The program ends with its main window: no other window may stay on screen.
        if (GraphForm) GraphForm->hide();
        event->accept();
    } else {
        event->ignore();
    }
}

bool TMainForm::FormClose() {
    QDir::setCurrent(QString::fromStdString(TopDir));
    CloseHelp();
    DeleteFolder(TopDir + "Work/", true);
    QThread::msleep(250);
    const int r = BackupLogBook(2);
    if (r >= 0) {
        SaveListColumnWidths();
        SaveSortField();
        ShowAlbum(nullptr, false, 0);
        SavePlacement();
        if (!KeptLogDir.empty() && LogDir() == TopDir + "Log/") writeProfile("Config", "Nx Log Dir", KeptLogDir);
        pump::pumpMessages();
        HelpModule.clear();
        return true;
    }
    if (r == -2) {
        // Lead the user to the first log, else trip, whose memo cannot be read.
        SetSearchMode(false);
        db::TTable& logs = LogTable();
        const bool wasFiltered = logs.Filtered();
        logs.SetFiltered(false);
        logs.First();
        bool found = false;
        for (; !logs.Eof(); logs.Next()) {
            try {
                (void)logs.FieldByName("Memo").AsString();
            } catch (const std::exception&) {
                // The ID before the filter returns: putting it back moves the cursor.
                ReselectLogId = logs.FieldByName("ID").AsInteger();
                logs.SetFiltered(wasFiltered);
                SelectTrip(0);
                RequestLogListRebuild();
                found = true;
                break;
            }
        }
        if (!found) {
            ReselectLogId = 0;
            logs.SetFiltered(wasFiltered);
            db::TTable& trips = TravelTable();
            for (trips.First(); !trips.Eof(); trips.Next()) {
                try {
                    (void)trips.FieldByName("Memo").AsString();
                } catch (const std::exception&) {
                    SelectTrip(trips.FieldByName("ID").AsInteger());
                    break;
                }
            }
        }
    }
    return false;
}

// ---- the log book ----

db::TTable& TMainForm::LogTable() { return LogBook->LogTable(); }
db::TTable& TMainForm::TravelTable() { return LogBook->TravelTable(); }
const std::string& TMainForm::LogDir() const { return LogBook->LogDir(); }
void TMainForm::SetLogFolder(const std::string& path) { LogBook->SetLogFolder(path); }
bool TMainForm::OpenLogBook() { return LogBook->OpenLogBook(); }
int TMainForm::BackupLogBook(int mode) { return LogBook->BackupLogBook(mode); }

int TMainForm::RecordCountOf(db::TTable& table) const { return table.Active() ? table.RecordCount() : 0; }

void TMainForm::ShowLogFolderInCaption(const std::string& folder) {
    QString shown = QString::fromStdString(folder);
    const QString canonical = QDir(shown).canonicalPath();
    if (!canonical.isEmpty()) shown = canonical + u'/';
    setWindowTitle(QString::fromUtf8(kApplicationTitle) + QStringLiteral(" - ") + shown);
}

void TMainForm::SetBatchBusy(bool busy) { BatchBusy = busy; }

// ---- components ----

void TMainForm::CreateComponents() {
    resize(792, 522);

    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);

    InfoPanel = new QWidget(central);
    InfoPanel->setFixedWidth(kInfoPanelDesignWidth);
    InfoPanel->resize(kInfoPanelDesignWidth, InfoPanel->height());
    auto* infoLayout = new QVBoxLayout(InfoPanel);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    // The panels scroll when the window is too low for them.
    auto* scroll = new QScrollArea(InfoPanel);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* panels = new QWidget(scroll);
    auto* panelsLayout = new QVBoxLayout(panels);
    panelsLayout->setContentsMargins(0, 0, 0, 0);
    TravelInfoPanel = new TTravelInfoPanel(panels);
    LogInfoPanel = new TLogInfoPanel(panels);
    panelsLayout->addWidget(TravelInfoPanel);
    panelsLayout->addWidget(LogInfoPanel);
    scroll->setWidget(panels);
    infoLayout->addWidget(scroll);
    row->addWidget(InfoPanel);

    auto* mainPane = new QWidget(central);
    auto* paneLayout = new QVBoxLayout(mainPane);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    LogList = new TLogListView(this, mainPane);
    AlbumPanel = new QScrollArea(mainPane);
    AlbumPanel->setWidgetResizable(false);
    AlbumPanel->installEventFilter(this);
    paneLayout->addWidget(LogList);
    paneLayout->addWidget(AlbumPanel);
    row->addWidget(mainPane, 1);
    setCentralWidget(central);

    StatusBar = statusBar();
    const int widths[3] = {140, 200, 50};
    for (int i = 0; i < 3; ++i) {
        StatusPanel[i] = new QLabel(StatusBar);
        StatusPanel[i]->setMinimumWidth(widths[i]);
        StatusBar->addWidget(StatusPanel[i], i == 2 ? 1 : 0);
    }

    MainDepthTable = std::make_unique<db::TTable>();
    MainWaterTable = std::make_unique<db::TTable>();

    LogUpdateTimer = new QTimer(this);
    LogUpdateTimer->setSingleShot(false);
    LogUpdateTimer->setInterval(0);
    connect(LogUpdateTimer, &QTimer::timeout, this, &TMainForm::LogUpdateTimerTimer);
    bufferedTextTimer_ = new QTimer(this);
    bufferedTextTimer_->setSingleShot(true);
    connect(bufferedTextTimer_, &QTimer::timeout, this, [this] {
        bufferedTextShown_.invalidate();
        SetBufferedCount(BufferedCount);
    });
    StrokeRepeatTimer = new QTimer(this);
    StrokeRepeatTimer->setInterval(400);
    connect(StrokeRepeatTimer, &QTimer::timeout, this, &TMainForm::StrokeRepeatTimerTimer);
    StrokeRepeatTimer->start();
    TravelDecideTimer = new QTimer(this);
    TravelDecideTimer->setInterval(500);
    connect(TravelDecideTimer, &QTimer::timeout, this, &TMainForm::TravelDecideTimerTimer);

    connect(LogList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TMainForm::OnSelectionChanged);
    connect(LogList->header(), &QHeaderView::sectionClicked, this, &TMainForm::LogListColumnClick);
}

void TMainForm::SetStatusText(int panel, const QString& text) {
    if (panel >= 0 && panel < 3) StatusPanel[panel]->setText(text);
}

// ---- window placement ----

void TMainForm::RestorePlacement() {
    WINDOWPLACEMENT wp{};
    const bool ok = get_window_place("Main", &wp) != 0 && wp.length == sizeof(WINDOWPLACEMENT);
    const QRect r(QPoint(wp.rcNormalPosition.left, wp.rcNormalPosition.top),
                  QPoint(wp.rcNormalPosition.right - 1, wp.rcNormalPosition.bottom - 1));
    if (ok && r.width() > 0 && r.height() > 0) {
        setGeometry(r);
        if (wp.showCmd == SW_SHOWMAXIMIZED) setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect g = geometry();
        g.moveCenter(screen->availableGeometry().center());
        move(g.topLeft());
    }
}

void TMainForm::SavePlacement() {
    WINDOWPLACEMENT wp{};
    wp.length = sizeof(WINDOWPLACEMENT);
    wp.showCmd = isMaximized() ? SW_SHOWMAXIMIZED : (isMinimized() ? SW_SHOWMINIMIZED : SW_SHOWNORMAL);
    const QRect r = normalGeometry().isValid() ? normalGeometry() : geometry();
    wp.rcNormalPosition = {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    wp.ptMinPosition = {-1, -1};
    wp.ptMaxPosition = {-1, -1};
    set_window_place("Main", &wp);
}

// ---- help ----

void TMainForm::SetupHelp() {
    HelpModule.clear();
    if (HelpAvailable()) {
        HelpModule = FindHelpFolder(TopDir, Lcid);
        return;
    }
    const bool splashShown = SplashForm && SplashForm->isVisible();
    if (SplashForm) SplashForm->hide();
    ShowHelpNotice(Lcid);
    if (SplashForm && splashShown) SplashForm->show();
}
