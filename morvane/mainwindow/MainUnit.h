#pragma once
// The main window: the log list with its information panels, the menus, actions and tool bar,
// the busy windows and the idle-time jobs that keep the list and panels current.
//
//   TMainForm owns: the log book (TLogBook: the log and trip tables of the open log folder),
//   the in-memory "USER.CNF", the list rows (each with its LogRowData), the two profile
//   tables of the shown dive, and the splash and working windows while they stand.
//   Actions never rebuild the list or the panels themselves: they raise a request, and the
//   idle handler runs one job per pass in a fixed order (ApplicationEventsIdle).
//
// Methods are spread over files by job: MainUnit.cpp (construction and shutdown), MainBusy.cpp,
// MainServices.cpp, MainIdle.cpp, MainLogList.cpp, MainSort.cpp, MainActions.cpp and
// MainModes.cpp, MainTrips.cpp, MainPanels.cpp, MainPrint.cpp (print and HTML), MainData.cpp (the Data
// menu), MainConfig.cpp (the list editors), MainSettings.cpp (the general settings), MainFileActions.cpp
// and MainLogMoves.cpp (the File menu's record actions), MainEditorHosts.cpp (the editors' view of
// the window) and EnvConvert.cpp (the take-over of older settings).
#include "common/OutputRecords.h"
#include "morvane/core/DiveIntake.h"
#include "morvane/core/MainServices.h"
#include "morvane/graph/html/HTMLAction.h"
#include "morvane/core/SearchConditions.h"
#include "morvane/mainwindow/LogCellText.h"
#include "morvane/mainwindow/LogListRules.h"
#include "morvane/mainwindow/LogListSort.h"
#include "morvane/mainwindow/ProgressPace.h"
#include "platform/sys/FolderNames.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QTreeWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QScrollArea;
class QStatusBar;
class QTimer;
class QToolBar;
class QToolButton;
class TAlbum;
class TChart;
class TGraphForm;
class TLogBook;
class TLogInfoPanel;
class TMainForm;
class TMemIniFile;
class TSplashForm;
class TTravelInfoPanel;
class TWorkingForm;
struct CommonData;
struct ProfileInfo;
namespace db {
class TTable;
}

// The application title: the main window's caption and the caption of its own boxes.
inline constexpr const char* kApplicationTitle = "QUENTARO GRAPH Nx";

// The record behind each row of the log list.
struct LogRowData {
    std::uint8_t filled = 0;       // 1 once the row's cells were fetched
    std::int32_t profileState = 0; // 0 not looked at, 1 has profile data, 2 has none
    std::int32_t logId = -1;       // "ID" in "LogNx.db"
};

// One row of the log list: its data, its cells once fetched, and its key while sorting.
class TLogListItem : public QTreeWidgetItem {
public:
    TLogListItem();
    LogRowData Data;
    // Made for a sort of the list's own rows only (a column click); none sorts as no key.
    std::unique_ptr<loglist::PreparedSortKey> Key;
    // Picture of the row's album and trip: -1 none, 0 album, 1 in a trip, 2 both.
    int StateIndex = -1;
    // Whether the dive folder holds an album: -1 not looked at since the row was filled.
    std::int8_t Album = -1;
    bool InTrip = false;

    QVariant data(int column, int role) const override;
    bool operator<(const QTreeWidgetItem& other) const override;

    // The cells of a row as they are collected: their texts (UTF-8) one after another, and
    // the length of each (a cell shows one field, a few dozen bytes; more is cut).
    struct Cells {
        std::string text;
        std::vector<std::uint8_t> lengths;
        void Add(std::string_view cell);
        void Clear();
    };
    // A row's block written in place as its cells come, so that a fill of row after row
    // makes each row's block in one allocation of its size and one copy.
    class BlockWriter {
    public:
        // Room for `count` cells; cells not added show nothing.
        void Begin(size_t count);
        void Add(std::string_view cell);

    private:
        friend class TLogListItem;
        std::string block_;
        size_t count_ = 0, next_ = 0;
    };
    // Replaces every cell at once; the view reads them when it paints.
    void SetCells(const Cells& cells);
    void SetCells(const BlockWriter& cells);
    // Has the view paint the row again (a change of a whole row repaints the whole list, so
    // only a row on screen is worth it).
    void ShowChanged();
    void ClearCells();
    int CellCount() const;
    QString CellText(int column) const;

private:
    // One block, as a list of thousands of rows keeps them all: the number of cells (16 bits),
    // the length of each cell (8 bits), then the texts.
    std::unique_ptr<char[]> cells_;
};

// The log list: report style, multi-select, whole-row selection. Rows are fetched when drawn.
class TLogListView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TLogListView(TMainForm* form, QWidget* parent);

    TLogListItem* Row(int index) const;
    int RowCount() const { return topLevelItemCount(); }
    // The row at this position lies in the visible part of the list.
    bool IsOnScreen(int row) const;
    TLogListItem* FocusedRow() const;
    int FocusedIndex() const;
    // Focus without changing the selection.
    void SetFocusedRow(TLogListItem* row);
    int SelectedCount() const;
    // The selected rows in list order.
    std::vector<TLogListItem*> SelectedRows() const;

    // The log column each list column shows (the columns' Tag).
    std::vector<int> ColumnTags;
    // Rows show their album and trip pictures (not in trip display).
    bool ShowStateImages = true;
    // Set while a row is being drawn.
    mutable bool Painting = false;
    // The order the rows are being sorted in (see TLogListItem::operator<).
    int SortField = -1;
    bool SortDescending = false;

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void changeEvent(QEvent* event) override;

private:
    TMainForm* form_;
    // The positions of the rows on screen, and what they were worked out from.
    struct ShownRows {
        bool known = false;
        int scroll = -1, height = -1, rows = -1;
        int top = -1, bottom = -1;
    };
    mutable ShownRows shown_;
};

// The print libraries' entry points. Unset ones are bound by name from "libStelbrin.so" and
// "libDavrelle.so" on first use; tests put their own.
struct TPrintEntries {
    std::function<bool(LogStruct* logs, int count, CommonData* data, QWidget* owner, WId appWindow)> InvokeDlg;
    std::function<bool(TravelStruct* trip, CommonData* data, QWidget* owner, WId appWindow)> InvokeTravelDlg;
    std::function<bool(std::vector<LogStruct> logs, int count, CommonData* data, QWidget* owner)> LinePrinter;
};

// Most logs one print of log sheets takes.
inline constexpr int kMaxPrintLogs = 8;

class TMainForm : public QMainWindow, public TMainServices, public THTMLActionHost {
    Q_OBJECT
public:
    // Throws std::runtime_error with a catalogue text when the start-up cannot go on.
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // ---- components ----
    TLogListView* LogList = nullptr;
    QWidget* InfoPanel = nullptr;
    TTravelInfoPanel* TravelInfoPanel = nullptr;
    TLogInfoPanel* LogInfoPanel = nullptr;
    QScrollArea* AlbumPanel = nullptr;
    QStatusBar* StatusBar = nullptr;
    QLabel* StatusPanel[3] = {nullptr, nullptr, nullptr};
    QToolBar* ToolBar = nullptr;
    QComboBox* TravelSelectCombo = nullptr;
    QToolButton* btn_HTMLLog = nullptr;
    QToolButton* btn_PrintLog = nullptr;
    QTimer* LogUpdateTimer = nullptr;
    QTimer* StrokeRepeatTimer = nullptr;
    QTimer* TravelDecideTimer = nullptr;
    std::unique_ptr<db::TTable> MainDepthTable;
    std::unique_ptr<db::TTable> MainWaterTable;

    QMenu *MenuFile = nullptr, *MenuView = nullptr, *MenuConfig = nullptr, *MenuData = nullptr,
          *MenuHelp = nullptr, *MenuFileHTML = nullptr, *MenuFilePrint = nullptr;
    QAction *ActionFileLogNew = nullptr, *ActionFileTravelNew = nullptr, *ActionFileEdit = nullptr,
            *ActionFileDel = nullptr, *ActionFileMoveLog = nullptr, *ActionFileHTML = nullptr,
            *ActionFileHTMLTravel = nullptr, *ActionFilePrintLog = nullptr, *ActionFilePrintTravel = nullptr,
            *ActionFilePrintList = nullptr, *ActionExitExit = nullptr, *ActionTravelSelect = nullptr,
            *ActionViewSearchLog = nullptr, *ActionViewGraphToggle = nullptr,
            *ActionToggleLogListAndAlbum = nullptr, *ActionToggleInfoPanelVisible = nullptr,
            *ActionDisplayModeToLog = nullptr, *ActionViewDiveError = nullptr, *ActionViewPrev = nullptr,
            *ActionViewNext = nullptr, *ActionConfigMain = nullptr, *ActionConfigFixedData = nullptr,
            *ActionConfigSelectColumn = nullptr, *ActionConfigUserArticle = nullptr,
            *ActionConfigLocation = nullptr, *ActionConfigTravelFixedData = nullptr,
            *ActionDataTransfer = nullptr, *ActionDataExport = nullptr, *ActionDataImport = nullptr,
            *ActionDataUserChange = nullptr, *ActionDataUserDelete = nullptr, *ActionHelpHelp = nullptr,
            *ActionHelpMainHP = nullptr, *ActionHelpAbout = nullptr;

    // ---- state ----
    std::string TopDir; // the program folder with a trailing '/'
    // The folder the program was started in: a log folder given relative is taken from there,
    // whatever the current folder is by then.
    std::string StartFolder;
    int Lcid = 1033;
    std::unique_ptr<TMemIniFile> UserCnf;
    std::unique_ptr<TLogBook> LogBook;
    std::vector<int> TripIds;
    bool BatchBusy = false;
    bool TripComboDirty = false, TripInfoDirty = false, LogListDirty = false, LogInfoDirty = false;
    bool FirstIdlePending = true;
    bool IdleJobRunning = false;
    int ReselectLogId = 0;
    int SortFieldIndex = -1;
    bool SortDescending = false;
    std::string LookupFields;
    int ColumnCount = 0;
    bool ColumnWidthReset = false;
    bool MainGraphDblClicked = false;
    TAlbum* Album = nullptr;
    int InfoPanelWidth = 0;
    int FillCursor = 0;
    int BufferedCount = 0;
    int CurrentTripId = 0;
    bool SearchOn = false;
    TSearchConditions SearchConditions;
    int DiveErrorFlags = 0;
    // The help pages of the user's language; empty where the desktop cannot open them.
    std::string HelpModule;
    // The configured log folder while this session runs on the fallback "Log" folder because
    // the configured one could not be made; it is stored back when the session ends.
    std::string KeptLogDir;

    // Busy state.
    int BusyLevel = 0;
    bool StartingUp = true;
    TSplashForm* SplashForm = nullptr;
    TWorkingForm* WorkingForm = nullptr;
    int ProgressStepCount = 0;

    // ---- the log book ----
    db::TTable& LogTable();
    db::TTable& TravelTable();
    const std::string& LogDir() const;
    void SetLogFolder(const std::string& path);
    bool OpenLogBook();
    int BackupLogBook(int mode);

    // ---- construction and shutdown ----
    void FormCreate();
    // Runs the close steps; false when the close is refused.
    bool FormClose();

    // ---- busy state ----
    void BeginWork() override;
    void EndWork(bool cleanWork) override;
    void SetWorkMessage(const std::string& text) override;
    void SetProgressMax(std::int16_t n) override;
    void SetProgressPosition(std::int16_t n) override;
    void StepProgress(int n) override;

    // ---- services ----
    static int CsvIntAt(const std::string& text, int index, int def);
    static std::uint32_t TextToColor(const std::string& text, std::uint32_t def);
    static std::string ColorToText(std::uint32_t color);
    void RefreshTables();
    // A table an action needs, opened again where an earlier error left it closed (RefreshTables
    // after its file went); one that still cannot be opened throws that error, which the
    // standard error box shows instead of the action doing nothing.
    db::TTable& OpenForAction(db::TTable& table);
    // RefreshTables as the last step of an editor's run, from a destructor: an error of the
    // tables (a table file gone under the program) is shown in the application's error box
    // and goes no further.
    void RefreshTablesAfterEditor();
    // Re-reads the two tables when an action ends, also when it ends by an exception, so
    // rows another window wrote are seen.
    struct RefreshTablesOnExit {
        TMainForm* form;
        ~RefreshTablesOnExit() { form->RefreshTablesAfterEditor(); }
    };
    void SetLanguageFont(QFont& font) const;
    // A log book found inside stays (DeleteDirectoryKeepingLogBooks); the folders keeping one
    // are noted in KeptLogBookFolders for the action to tell.
    bool DeleteFolder(const std::string& folder, bool removeFolder) override;
    std::string Message(int id) const override;
    int ShowMessageBox(int messageId, int captionId, unsigned flags) override;
    int ShowMessageBoxCaption(int messageId, const std::string& caption, unsigned flags) override;
    void ShowError(const std::exception& e) override;
    void ShowHelp(const std::string& topic);
    void CloseHelp();
    CommonData* OpenCommonData() override;
    void CloseCommonData(CommonData* record) override;
    void ApplyGraphSettings();
    // Scales a profile chart's axes and titles them by unit (1 metric, 2 imperial, else none).
    void SetupGraphAxes(int mode, float depth, float bottomTemp, float topTemp, TDateTime time, int unit,
                        TChart& chart, int marginA, int marginB);
    // The dive's "Depth.db" and "Water.db", built from its "Quen.log" the first time; the log
    // table stands on the dive's row. 1 when the tables exist afterwards, else 0.
    int BuildProfileTables(const std::string& folder, db::TTable& logTable);
    // One dive received from a watch becomes a new log and dive folder: 1 when stored, else 0.
    int AddReceivedDive(const ProfileInfo& info, const std::string& profilePath, const std::string& watchName,
                        int hasTemperature);
    // The same, telling why a dive was not stored.
    IntakeResult StoreReceivedDive(const ProfileInfo& info, const std::string& profilePath,
                                   const std::string& watchName, int hasTemperature);
    // Set by the transfer while its dialog stands and the received dives are stored: the
    // dialog's average water temperature of a profile. Without it a new log's average is 0.
    AverageWaterTempFn ReceivedDiveWaterTemp;

    // ---- idle-time jobs and timers ----
    void ApplicationEventsIdle(bool& done);
    void RequestTripComboRebuild() override;
    void RequestLogListRebuild() override;
    void RequestTripInfoRefresh() override;
    void RestartLogUpdateTimer() override;
    void SetBatchBusy(bool busy) override;
    void LogUpdateTimerTimer();
    void TravelDecideTimerTimer();
    void ApplyTripComboChoice();
    void StrokeRepeatTimerTimer();
    void AlbumPanelResize();

    // ---- log list ----
    void FillLogRow(TLogListItem* row);
    // Looks into a filled row's dive folder for its album, for the row's picture.
    void FindRowAlbum(TLogListItem* row);
    std::string FormatLogCell(int logColumn, const loglist::CellValue& value, int diveType, int nx,
                              int highlandDive, TDateTime diveTime, TDateTime surfTime) const;
    TLogListItem* AddLogRow(int logId);
    TLogListItem* RefreshLogRow(int logId, bool& removed);
    void SelectOnlyRow(TLogListItem* row);
    void SaveListColumnWidths();
    // Removes one row, with its count and progress step.
    void DeleteLogRow(TLogListItem* row);
    void LogListDeletion(TLogListItem* row);

    // ---- sorting and selection ----
    void LoadSortField();
    void SaveSortField();
    void LogListColumnClick(int column);
    void LogListSelectItem(TLogListItem* item, bool selected);
    // Sorts the rows by SortFieldIndex and SortDescending.
    void SortLogList();
    // The same for rows not yet in the list.
    void SortLogRows(QList<QTreeWidgetItem*>& rows);
    // Each row's key for a sort, in the rows' order; false when there is no sort.
    bool MakeSortKeys(const QList<QTreeWidgetItem*>& rows, std::vector<loglist::PreparedSortKey>& keys);

    // ---- actions and help ----
    void UpdateActionStates();
    TLogListItem* CurrentLogItem() const;
    void ActionHelpHelpExecute();
    void ActionHelpMainHPExecute();
    void ActionHelpAboutExecute();
    void ActionExitExitExecute();
    void ActionConfigSelectColumnExecute();

    // ---- output: print, HTML (MainPrint.cpp) ----
    TPrintEntries PrintEntries;
    void FillLogStruct(LogStruct& log, db::TTable& logTable);
    // The profile pictures of the selected logs into Work; graph::kGraphPicturesRefused (-18)
    // when nothing may be printed.
    int MakeGraphPictures() override;
    void ActionFilePrintLogExecute();
    void ActionFilePrintTravelExecute();
    void ActionFilePrintListExecute();
    QWidget* Owner() override { return this; }
    std::vector<int> SelectedLogIds() override;
    bool FetchLog(int logId, _tagDIVELOGSTRUCT& record) override;
    bool FetchCurrentTrip(_tagTRAVELLOGSTRUCT& record) override;
    void PumpMessages() override;
    void EmptyWorkFolder() override;

    // ---- the File menu's record actions (MainFileActions.cpp, MainLogMoves.cpp) ----
    void ActionFileLogNewExecute();
    void ActionFileTravelNewExecute();
    void ActionFileEditExecute();
    void ActionFileDelExecute();
    void ActionFileMoveLogExecute();
    // Logs a batch job changes between two commits.
    static constexpr int kCommitInterval = 100;
    // Called after each commit of a batch job on many logs, with the logs done so far.
    std::function<void(int done)> OnBatchCommit;

    // ---- the Config menu (MainSettings.cpp, MainConfig.cpp) ----
    void ActionConfigMainExecute();
    void ActionConfigFixedDataExecute();
    // False while the fixed-items dialog is not part of the build (its action stays disabled).
    void ActionConfigUserArticleExecute();
    void ActionConfigLocationExecute();
    void ActionConfigTravelFixedDataExecute();

    // ---- the Data menu (MainData.cpp) ----
    void ActionDataExportExecute();
    void ActionDataImportExecute();
    void ActionDataTransferExecute();
    void ActionDataUserChangeExecute();
    void ActionDataUserDeleteExecute();

    // ---- modes and panels ----
    void SetBufferedCount(int n);
    void SetAlbumView(bool on);
    bool IsAlbumShown() const;
    void ShowGraphWindow(bool show);
    bool IsGraphShown() const;
    void ShowInfoPanel(bool show);
    bool IsInfoPanelShown() const;
    void SetDisplayMode(int mode);
    bool IsTripMode() const;
    void ShowErrorFlags(int flags);
    void SetSearchMode(bool on);
    int LoadSearchConditions();
    // The log table's record filter: the current trip, then the search conditions.
    void LogTableFilterRecord(db::TTable& table, bool& accept);
    void SelectTrip(int tripId) override;
    void ClearTripPanel();
    void ClearLogPanel();
    std::string DayOfWeekText(TDateTime date) const;
    void ShowAlbum(QWidget* host, bool show, int recordId);
    void LoadMeasureUnits();
    void ActionToggleLogListAndAlbumExecute();
    void ActionViewGraphToggleExecute();
    void ActionToggleInfoVisibleExecute();
    void ActionViewSearchLogExecute();
    void ActionDisplayModeToLogExecute();
    void ActionViewDiveErrorExecute();
    void ActionViewPrevExecute();
    void ActionViewNextExecute();

    // ---- trip choice ----
    void TravelSelectComboChange();
    void TravelSelectComboKeyDown(int key);
    void ActionTravelSelectExecute();

    // ---- the small profile chart ----
    void MainGraphDblClick();
    void MainGraphMouseUp();
    void MainGraphAfterDraw();
    void MainGraphBeforeDrawAxes();
    void MainGraphBeforeDrawSeries();
    void ShowLogFolderInCaption(const std::string& folder) override;

    // ---- the idle jobs (MainIdle.cpp, MainModes.cpp) ----
    void RunComboAndListJob(bool tripsWereOpen, bool logsWereOpen);
    void RebuildTripCombo();
    void RebuildLogList();
    void ShowTripPanel();
    void ShowLogPanel();
    // The graph window's eight slots from the selected rows.
    void FillGraphWindow();
    void RunFirstIdleJob();
    // The one-time take-over of an older generation's settings.
    void ConvertEnvironment();
    // At the start, before anything reads "USER.CNF": what an unfinished take-over left.
    void TakeUpKeptSettings();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A box with a ready text under the application title, the wait windows hidden meanwhile.
    int ShowTextBox(const QString& text, unsigned flags);
    // After a change under an active search: "Found 0 log" and the search off when the
    // filtered log table holds nothing any more.
    void EndSearchWhenNothingFound();
    // One box naming the folders in KeptLogBookFolders, which it then forgets; none when empty.
    void TellKeptLogBookFiles();
    std::vector<std::string> KeptLogBookFolders;
    // Before an editor opens: the album stages an abnormal end left, told as above.
    void ClearLeftOverAlbumStages();
    void DeleteSelectedLogs();
    void DeleteCurrentTrip();
    void MoveLogsToTrip();
    void RemoveLogsFromTrip();
    void EditCurrentLog();
    void EditCurrentTrip();
    // Runs `call` inside a common-data record: false (nothing run) while one is already open.
    // The record is closed also when `call` throws.
    bool WithCommonData(const std::function<void(CommonData*)>& call);
    // The print libraries' bracket: the call inside a common-data record, then the pause and
    // the emptying of Work.
    void RunPrint(const std::function<void(CommonData*)>& call);
    void CreateComponents();
    void CreateActions();
    void CreateMenusAndToolBar();
    void SetCaptions();
    void SetupHelp();
    void RestorePlacement();
    void SavePlacement();
    int RecordCountOf(db::TTable& table) const;
    void SetStatusText(int panel, const QString& text);
    QAction* NewAction(const char* name, const QKeySequence& shortcut = QKeySequence());
    // The caption, hint and tool-bar picture of a state an action switches to.
    void SetActionTexts(QAction* action, int captionId, int hintId, int image);
    static QIcon ToolImage(int index);
    void ShowMemo(db::TTable& table, QPlainTextEdit* memo);
    void FillLogPanelValues(db::TTable& logs, bool skin, bool nitrox, bool altitude);
    void ShowProfileChart(db::TTable& logs, int logId);
    // The unit of a graph-window fill that holds metric and imperial logs.
    int MixedGraphUnit();
    void ConnectMainGraph();
    void OnSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    int DefaultColumnWidth(int rank) const;

    // Shows the fill's count in the status bar a few times a second, and at once when the
    // fill ends or starts again.
    void ShowBufferedText(bool allFilled);
    // For the start measure (scripts/measure-start.py): with MORVANE_START_REPORT set when the
    // window is made, one line "morvane: started" on the standard error once the start is
    // through (every row of the list filled, nothing pending, the window usable); set to
    // "close", the window then closes as its user closes it.
    enum class StartReport { None, Line, LineAndClose };
    static StartReport StartReportWanted();
    void ReportStartWhenThrough();
    StartReport startReport_ = StartReportWanted();

    bool inIdle_ = false;
    bool rebuilding_ = false;
    int fillMisses_ = 0;
    // The log folder's names, read once per list fill, to find the dive folders.
    sys::TFolderNames diveFolders_;
    // A row's values and cells while it is filled, kept for the next row.
    std::vector<db::TCellRef> fillValues_;
    loglist::LogCellWriter cellWriter_;
    std::string fillFields_;
    std::vector<db::TValue> fillKey_;
    TLogListItem::BlockWriter cellBlock_;
    QTimer* bufferedTextTimer_ = nullptr;
    // The progress count, and when the steps last let messages through and the bars showed it.
    int progressValue_ = 0;
    ProgressPace progressPace_;
    QElapsedTimer bufferedTextShown_;
    bool bufferedAllShown_ = false;
    bool sorting_ = false;
    bool selecting_ = false;
    bool closing_ = false;
    bool closeAccepted_ = false;
    friend class TLogListView;
};

// The one main window of the run; null outside its life.
extern TMainForm* MainForm;
class TTravelEditForm;
// The trip editor while the main window shows it, else null.
extern TTravelEditForm* TravelEditForm;
// The general settings dialog while it stands (the busy windows disable it), else null.
extern QWidget* ConfigForm;
