// The main window's actions, menus and tool bar, their captions, the rule that enables the
// selection-dependent actions, and the Help menu.
#include "morvane/mainwindow/MainUnit.h"

#include "common/Localestring.h"
#include "common/MessageCatalogue.h"
#include "morvane/mainwindow/AboutUnit.h"
#include "morvane/mainwindow/ColSelUnit.h"
#include "morvane/mainwindow/InfoPanels.h"
#include "platform/db/Table.h"
#include "platform/sys/gui/DialogService.h"
#include "platform/sys/gui/Shell.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenuBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

// The tool-bar pictures by their image index.
QIcon TMainForm::ToolImage(int index) {
    // Each index picks one standard pixmap of the current application style. Any index outside 0
    // to 21 returns an empty icon, so the action shows no picture.
    QStyle* style = QApplication::style();
    QStyle::StandardPixmap pm = QStyle::SP_CustomBase;
    switch (index) {
    case 0: pm = QStyle::SP_FileIcon; break;
    case 1: pm = QStyle::SP_FileDialogNewFolder; break;
    case 2: pm = QStyle::SP_FileDialogDetailedView; break;
    case 3: pm = QStyle::SP_TrashIcon; break;
    case 4: pm = QStyle::SP_ArrowForward; break;
    case 5: pm = QStyle::SP_ArrowBack; break;
    case 6: pm = QStyle::SP_DriveNetIcon; break;
    case 7: pm = QStyle::SP_DialogSaveButton; break;
    case 8: pm = QStyle::SP_FileDialogContentsView; break;
    case 9: pm = QStyle::SP_DialogCancelButton; break;
    case 10: pm = QStyle::SP_ComputerIcon; break;
    case 11: pm = QStyle::SP_DialogCloseButton; break;
    case 12: pm = QStyle::SP_MessageBoxWarning; break;
    case 13: pm = QStyle::SP_DriveHDIcon; break;
    case 14: pm = QStyle::SP_DialogOpenButton; break;
    case 15: pm = QStyle::SP_ArrowUp; break;
    case 16: pm = QStyle::SP_ArrowDown; break;
    case 17: pm = QStyle::SP_ArrowRight; break;
    case 18: pm = QStyle::SP_ArrowLeft; break;
    case 19: pm = QStyle::SP_FileDialogListView; break;
    case 20: pm = QStyle::SP_DirIcon; break;
    case 21: pm = QStyle::SP_DirHomeIcon; break;
    default: return QIcon();
    }
    return style->standardIcon(pm);
}

namespace {

// The trip combo's widths in pixels: its maximum and its minimum on the tool bar.
constexpr int kTripComboWidth = 346;
constexpr int kTripComboMinWidth = 200;

// Sets only the action's text from the catalogue message with this number.
void caption(QAction* a, int id) { a->setText(LocaleText(id)); }

// Writes the same catalogue text to the tool tip and the status tip, so the status bar shows it
// while the pointer rests on the action.
void hint(QAction* a, int id) {
    a->setToolTip(LocaleText(id));
    a->setStatusTip(LocaleText(id));
}

} // namespace

// The window is the action's parent, so Qt deletes the action with the window. An empty key
// sequence leaves the action without a shortcut, as with ActionFileDel and the Config actions.
QAction* TMainForm::NewAction(const char* name, const QKeySequence& shortcut) {
    auto* a = new QAction(this);
    a->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty()) a->setShortcut(shortcut);
    return a;
}

void TMainForm::CreateActions() {
    ActionFileLogNew = NewAction("ActionFileLogNew", QKeySequence(QStringLiteral("Ctrl+Alt+N")));
    ActionFileTravelNew = NewAction("ActionFileTravelNew", QKeySequence(QStringLiteral("Ctrl+N")));
    ActionFileEdit = NewAction("ActionFileEdit", QKeySequence(Qt::Key_Insert));
    ActionFileDel = NewAction("ActionFileDel");
    ActionFileMoveLog = NewAction("ActionFileMoveLog", QKeySequence(QStringLiteral("Ctrl+M")));
    ActionFileHTML = NewAction("ActionFileHTML", QKeySequence(QStringLiteral("Ctrl+F7")));
    ActionFileHTMLTravel = NewAction("ActionFileHTMLTravel", QKeySequence(QStringLiteral("Ctrl+F8")));
    ActionFilePrintLog = NewAction("ActionFilePrintLog", QKeySequence(QStringLiteral("Ctrl+F9")));
    ActionFilePrintTravel = NewAction("ActionFilePrintTravel", QKeySequence(QStringLiteral("Ctrl+F10")));
    ActionFilePrintList = NewAction("ActionFilePrintList", QKeySequence(QStringLiteral("Ctrl+F11")));
    ActionExitExit = NewAction("ActionExitExit", QKeySequence(QStringLiteral("Ctrl+X")));
    ActionTravelSelect = NewAction("ActionTravelSelect", QKeySequence(QStringLiteral("Ctrl+T")));
    ActionViewSearchLog = NewAction("ActionViewSearchLog", QKeySequence(QStringLiteral("Ctrl+S")));
    ActionViewGraphToggle = NewAction("ActionViewGraphToggle", QKeySequence(QStringLiteral("Ctrl+G")));
    ActionToggleLogListAndAlbum = NewAction("ActionToggleLogListAndAlbum", QKeySequence(QStringLiteral("Ctrl+V")));
    ActionToggleInfoPanelVisible =
        NewAction("ActionToggleInfoPanelVisible", QKeySequence(QStringLiteral("Ctrl+Alt+V")));
    ActionDisplayModeToLog = NewAction("ActionDisplayModeToLog", QKeySequence(QStringLiteral("Ctrl+L")));
    ActionViewDiveError = NewAction("ActionViewDiveError", QKeySequence(QStringLiteral("Ctrl+E")));
    ActionViewPrev = NewAction("ActionViewPrev", QKeySequence(QStringLiteral("Ctrl+B")));
    ActionViewNext = NewAction("ActionViewNext", QKeySequence(QStringLiteral("Ctrl+F")));
    ActionConfigMain = NewAction("ActionConfigMain");
    ActionConfigFixedData = NewAction("ActionConfigFixedData");
    ActionConfigSelectColumn = NewAction("ActionConfigSelectColumn");
    ActionConfigUserArticle = NewAction("ActionConfigUserArticle");
    ActionConfigLocation = NewAction("ActionConfigLocation");
    ActionConfigTravelFixedData = NewAction("ActionConfigTravelFixedData");
    ActionDataTransfer = NewAction("ActionDataTransfer");
    ActionDataExport = NewAction("ActionDataExport");
    ActionDataImport = NewAction("ActionDataImport", QKeySequence(Qt::Key_F11));
    ActionDataUserChange = NewAction("ActionDataUserChange");
    ActionDataUserDelete = NewAction("ActionDataUserDelete");
    ActionHelpHelp = NewAction("ActionHelpHelp", QKeySequence(Qt::Key_F1));
    ActionHelpMainHP = NewAction("ActionHelpMainHP");
    ActionHelpAbout = NewAction("ActionHelpAbout");

    // Picture numbers for ToolImage. Both HTML actions share picture 6 and both print actions
    // share 7. Actions not listed here get no icon from this method.
    const struct {
        QAction* a;
        int image;
    } images[] = {{ActionFileLogNew, 0},    {ActionFileTravelNew, 1},   {ActionFileEdit, 2},
                  {ActionFileDel, 3},       {ActionFileMoveLog, 4},     {ActionFileHTML, 6},
                  {ActionFileHTMLTravel, 6}, {ActionFilePrintLog, 7},   {ActionFilePrintTravel, 7},
                  {ActionViewDiveError, 12}, {ActionViewPrev, 15},      {ActionViewNext, 16},
                  {ActionDisplayModeToLog, 21}, {ActionDataTransfer, 13}, {ActionDataExport, 14}};
    // Icons are set once here. ToolImage reads the style at this moment, so a later style change
    // does not reach these icons.
    for (const auto& i : images) i.a->setIcon(ToolImage(i.image));

    // Every connection uses the window as its context, so it ends when the window is destroyed.
    connect(ActionExitExit, &QAction::triggered, this, &TMainForm::ActionExitExitExecute);
    connect(ActionHelpHelp, &QAction::triggered, this, &TMainForm::ActionHelpHelpExecute);
    connect(ActionHelpMainHP, &QAction::triggered, this, &TMainForm::ActionHelpMainHPExecute);
    connect(ActionHelpAbout, &QAction::triggered, this, &TMainForm::ActionHelpAboutExecute);
    connect(ActionViewGraphToggle, &QAction::triggered, this, &TMainForm::ActionViewGraphToggleExecute);
    connect(ActionToggleInfoPanelVisible, &QAction::triggered, this, &TMainForm::ActionToggleInfoVisibleExecute);
    connect(ActionToggleLogListAndAlbum, &QAction::triggered, this, &TMainForm::ActionToggleLogListAndAlbumExecute);
    connect(ActionDisplayModeToLog, &QAction::triggered, this, &TMainForm::ActionDisplayModeToLogExecute);
    connect(ActionViewSearchLog, &QAction::triggered, this, &TMainForm::ActionViewSearchLogExecute);
    connect(ActionViewDiveError, &QAction::triggered, this, &TMainForm::ActionViewDiveErrorExecute);
    connect(ActionViewPrev, &QAction::triggered, this, &TMainForm::ActionViewPrevExecute);
    connect(ActionViewNext, &QAction::triggered, this, &TMainForm::ActionViewNextExecute);
    connect(ActionTravelSelect, &QAction::triggered, this, &TMainForm::ActionTravelSelectExecute);
    connect(ActionConfigSelectColumn, &QAction::triggered, this, &TMainForm::ActionConfigSelectColumnExecute);
    connect(ActionFilePrintLog, &QAction::triggered, this, &TMainForm::ActionFilePrintLogExecute);
    connect(ActionFilePrintTravel, &QAction::triggered, this, &TMainForm::ActionFilePrintTravelExecute);
    connect(ActionFilePrintList, &QAction::triggered, this, &TMainForm::ActionFilePrintListExecute);
    // OpenForAction runs on the log table first, and the page export starts only after it returns.
    // The trip pages below do the same with the trip table.
    connect(ActionFileHTML, &QAction::triggered, this, [this] {
        OpenForAction(LogTable());
        ActionFileHTMLExecute(*this);
    });
    connect(ActionFileHTMLTravel, &QAction::triggered, this, [this] {
        OpenForAction(TravelTable());
        ActionFileHTMLTravelExecute(*this);
    });
    connect(ActionDataTransfer, &QAction::triggered, this, &TMainForm::ActionDataTransferExecute);
    connect(ActionDataExport, &QAction::triggered, this, &TMainForm::ActionDataExportExecute);
    connect(ActionDataImport, &QAction::triggered, this, &TMainForm::ActionDataImportExecute);
    connect(ActionDataUserChange, &QAction::triggered, this, &TMainForm::ActionDataUserChangeExecute);
    connect(ActionDataUserDelete, &QAction::triggered, this, &TMainForm::ActionDataUserDeleteExecute);

    // Commands whose dialogs and libraries come with their own units.
    connect(ActionConfigUserArticle, &QAction::triggered, this, &TMainForm::ActionConfigUserArticleExecute);
    connect(ActionConfigLocation, &QAction::triggered, this, &TMainForm::ActionConfigLocationExecute);
    connect(ActionConfigTravelFixedData, &QAction::triggered, this, &TMainForm::ActionConfigTravelFixedDataExecute);
    connect(ActionConfigMain, &QAction::triggered, this, &TMainForm::ActionConfigMainExecute);
    connect(ActionConfigFixedData, &QAction::triggered, this, &TMainForm::ActionConfigFixedDataExecute);
    connect(ActionFileLogNew, &QAction::triggered, this, &TMainForm::ActionFileLogNewExecute);
    connect(ActionFileTravelNew, &QAction::triggered, this, &TMainForm::ActionFileTravelNewExecute);
    connect(ActionFileEdit, &QAction::triggered, this, &TMainForm::ActionFileEditExecute);
    connect(ActionFileDel, &QAction::triggered, this, &TMainForm::ActionFileDelExecute);
    connect(ActionFileMoveLog, &QAction::triggered, this, &TMainForm::ActionFileMoveLogExecute);
}

// CreateActions must have run first, because every action added here is one it made. The menus get
// empty titles, which SetCaptions fills in, so SetCaptions has to follow this call.
void TMainForm::CreateMenusAndToolBar() {
    QMenuBar* bar = menuBar();
    MenuFile = bar->addMenu(QString());
    MenuFile->addAction(ActionFileLogNew);
    MenuFile->addAction(ActionFileTravelNew);
    MenuFile->addSeparator();
    MenuFile->addAction(ActionFileEdit);
    MenuFile->addAction(ActionFileDel);
    MenuFile->addAction(ActionFileMoveLog);
    MenuFile->addSeparator();
    // The HTML and Print entries are submenus nested inside the File menu.
    MenuFileHTML = MenuFile->addMenu(QString());
    MenuFileHTML->addAction(ActionFileHTML);
    MenuFileHTML->addAction(ActionFileHTMLTravel);
    MenuFilePrint = MenuFile->addMenu(QString());
    MenuFilePrint->addAction(ActionFilePrintLog);
    MenuFilePrint->addAction(ActionFilePrintTravel);
    MenuFilePrint->addAction(ActionFilePrintList);
    MenuFile->addSeparator();
    MenuFile->addAction(ActionExitExit);

    MenuView = bar->addMenu(QString());
    MenuView->addAction(ActionViewSearchLog);
    MenuView->addAction(ActionTravelSelect);
    MenuView->addSeparator();
    MenuView->addAction(ActionViewGraphToggle);
    MenuView->addAction(ActionToggleLogListAndAlbum);
    MenuView->addAction(ActionToggleInfoPanelVisible);
    MenuView->addAction(ActionViewDiveError);

    MenuConfig = bar->addMenu(QString());
    MenuConfig->addAction(ActionConfigMain);
    MenuConfig->addAction(ActionConfigSelectColumn);
    MenuConfig->addAction(ActionConfigFixedData);
    MenuConfig->addAction(ActionConfigUserArticle);
    MenuConfig->addAction(ActionConfigLocation);
    MenuConfig->addAction(ActionConfigTravelFixedData);

    MenuData = bar->addMenu(QString());
    MenuData->addAction(ActionDataTransfer);
    MenuData->addAction(ActionDataExport);
    MenuData->addAction(ActionDataImport);
    MenuData->addSeparator();
    MenuData->addAction(ActionDataUserChange);
    MenuData->addAction(ActionDataUserDelete);

    MenuHelp = bar->addMenu(QString());
    MenuHelp->addAction(ActionHelpHelp);
    MenuHelp->addAction(ActionHelpMainHP);
    MenuHelp->addSeparator();
    MenuHelp->addAction(ActionHelpAbout);

    // The object name is what QMainWindow::saveState and restoreState use to identify the tool
    // bar.
    ToolBar = addToolBar(QStringLiteral("ToolBar"));
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setMovable(false);
    // Small pictures, so that the trip combo keeps its width beside all buttons.
    ToolBar->setIconSize(QSize(16, 16));
    ToolBar->addAction(ActionFileLogNew);
    ToolBar->addAction(ActionFileTravelNew);
    ToolBar->addAction(ActionFileEdit);
    ToolBar->addAction(ActionFileDel);
    ToolBar->addAction(ActionFileMoveLog);
    // The HTML and print-log entries are QToolButtons that the window keeps, not plain actions.
    // Each button takes its text, icon, tips and enabled state from its default action.
    btn_HTMLLog = new QToolButton(ToolBar);
    btn_HTMLLog->setDefaultAction(ActionFileHTML);
    ToolBar->addWidget(btn_HTMLLog);
    btn_PrintLog = new QToolButton(ToolBar);
    btn_PrintLog->setDefaultAction(ActionFilePrintLog);
    ToolBar->addWidget(btn_PrintLog);
    ToolBar->addSeparator();
    ToolBar->addAction(ActionDataTransfer);
    ToolBar->addAction(ActionDataExport);
    ToolBar->addSeparator();
    ToolBar->addAction(ActionViewSearchLog);
    ToolBar->addAction(ActionViewGraphToggle);
    ToolBar->addAction(ActionToggleLogListAndAlbum);
    ToolBar->addAction(ActionToggleInfoPanelVisible);
    ToolBar->addAction(ActionViewDiveError);
    ToolBar->addSeparator();
    ToolBar->addAction(ActionViewPrev);
    ToolBar->addAction(ActionViewNext);
    ToolBar->addSeparator();
    ToolBar->addAction(ActionDisplayModeToLog);
    // The trip combo is the last item on the tool bar, after Display Mode.
    TravelSelectCombo = new QComboBox(ToolBar);
    TravelSelectCombo->setEditable(false);
    // 346 wide where the window leaves room for it; narrower rather than in the overflow menu
    // at the window's smallest size.
    TravelSelectCombo->setMinimumWidth(kTripComboMinWidth);
    TravelSelectCombo->setMaximumWidth(kTripComboWidth);
    // The combo grows horizontally within its minimum and maximum width, and its height stays
    // fixed.
    TravelSelectCombo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // No tab stop, but a click gives it the keys.
    TravelSelectCombo->setFocusPolicy(Qt::ClickFocus);
    ToolBar->addWidget(TravelSelectCombo);
    // Only the user's changes: the rebuild and SelectTrip set the item themselves.
    connect(TravelSelectCombo, &QComboBox::activated, this, &TMainForm::TravelSelectComboChange);
    // The window's eventFilter receives the combo's events before the combo handles them.
    TravelSelectCombo->installEventFilter(this);
}

// CreateActions and CreateMenusAndToolBar must have run, and both info panels must exist, because
// every menu, action and the combo is used here without a check.
void TMainForm::SetCaptions() {
    LogInfoPanel->SetCaptions();
    TravelInfoPanel->SetCaptions();

    MenuFile->setTitle(LocaleText(146));
    MenuView->setTitle(LocaleText(179));
    MenuConfig->setTitle(LocaleText(196));
    MenuData->setTitle(LocaleText(202));
    MenuHelp->setTitle(LocaleText(211));
    MenuFileHTML->setTitle(LocaleText(164));
    MenuFilePrint->setTitle(LocaleText(169));

    // A zero means no message. For example, ActionViewPrev {0, 233} gets message 233 as its text
    // and its tips. ActionFilePrintList {174, 0} gets text 174 and keeps Qt's default tool tip,
    // which is the text. Actions missing from this table, such as Edit, Delete and Move, get no
    // text here.
    const struct {
        QAction* a;
        int captionId;
        int hintId;
    } texts[] = {
        {ActionFileLogNew, 149, 150},     {ActionFileTravelNew, 147, 148}, {ActionFileHTML, 165, 166},
        {ActionFileHTMLTravel, 167, 168}, {ActionFilePrintLog, 170, 171},  {ActionFilePrintTravel, 172, 173},
        {ActionFilePrintList, 174, 0},    {ActionExitExit, 177, 0},        {ActionTravelSelect, 178, 0},
        {ActionViewDiveError, 218, 384},  {ActionConfigMain, 197, 0},      {ActionConfigFixedData, 199, 0},
        {ActionConfigSelectColumn, 216, 0}, {ActionConfigUserArticle, 198, 0}, {ActionConfigLocation, 200, 0},
        {ActionConfigTravelFixedData, 201, 0}, {ActionDataTransfer, 144, 240}, {ActionDataExport, 204, 241},
        {ActionDataImport, 205, 0},       {ActionDataUserChange, 208, 0},  {ActionDataUserDelete, 207, 0},
        {ActionViewPrev, 0, 233},         {ActionViewNext, 0, 234},        {ActionDisplayModeToLog, 0, 238},
        {ActionHelpHelp, 212, 0},         {ActionHelpMainHP, 213, 0},      {ActionHelpAbout, 217, 0},
    };
    for (const auto& t : texts) {
        // A caption number wins for the text. The hint number is used as the text only when there
        // is no caption number.
        if (t.captionId) caption(t.a, t.captionId);
        else if (t.hintId) t.a->setText(LocaleText(t.hintId)); // tool button only: its hint names it
        if (t.hintId) hint(t.a, t.hintId);
    }
    // The combo has no caption, only a tool tip.
    TravelSelectCombo->setToolTip(LocaleText(239));
}

// close() sends the close event, so Exit takes the same path as closing by the window frame.
void TMainForm::ActionExitExitExecute() { close(); }

void TMainForm::ActionHelpHelpExecute() { ShowHelp("QTNX.chm"); }

void TMainForm::ActionHelpMainHPExecute() {
    // The maker's home page in the desktop's browser; nothing is said when none can be started.
    shell::openWithDesktop(LocaleText(catalogue::kMsgHomePage));
}

// The box lives on the stack and is destroyed when exec returns.
void TMainForm::ActionHelpAboutExecute() {
    TAboutBox box(this);
    dialogs::exec(box);
}

// The log list is rebuilt only after the dialog is accepted. Cancelling leaves the columns as they
// were.
void TMainForm::ActionConfigSelectColumnExecute() {
    TColSelForm form(this);
    if (dialogs::exec(form) == QDialog::Accepted) RequestLogListRebuild();
}

// The focused row counts only while it is also selected. Otherwise the first row of SelectedRows
// is used. For example, if focus is on unselected row 5 and rows 2 and 7 are selected, the result
// is whichever of these SelectedRows lists first. With nothing selected the result is nullptr.
TLogListItem* TMainForm::CurrentLogItem() const {
    TLogListItem* focused = LogList->FocusedRow();
    if (focused && focused->isSelected()) return focused;
    const std::vector<TLogListItem*> selected = LogList->SelectedRows();
    return selected.empty() ? nullptr : selected.front();
}

// Collects the selection state, has loglist::SelectionStates decide, and applies the nine results
// to their actions. The rule itself holds no widgets, so changing which actions enable belongs in
// SelectionStates.
void TMainForm::UpdateActionStates() {
    loglist::SelectionInput in;
    in.selectedCount = LogList->SelectedCount();
    // Selected rows are scanned for profile data only when 1 to kMaxGraphLogs (8) rows are
    // selected. With 9 or more selected, selectedWithProfile stays false without walking the rows.
    if (in.selectedCount >= 1 && in.selectedCount <= loglist::kMaxGraphLogs)
        for (TLogListItem* row : LogList->SelectedRows())
            if (row->Data.profileState == 1) in.selectedWithProfile = true;
    in.currentTripId = CurrentTripId;
    // Only whether the trip table has any record is passed on, not the count.
    in.tripTableHasRecords = RecordCountOf(TravelTable()) > 0;
    // The focused index is -1 when no row has focus, as SelectionInput expects.
    in.focusedIndex = LogList->FocusedIndex();
    in.rowCount = LogList->RowCount();
    const loglist::SelectionActionStates s = loglist::SelectionStates(in);
    ActionFileEdit->setEnabled(s.edit);
    ActionFileDel->setEnabled(s.del);
    ActionFileMoveLog->setEnabled(s.moveLog);
    ActionViewGraphToggle->setEnabled(s.graphToggle);
    ActionDataExport->setEnabled(s.exportLog);
    ActionFileHTML->setEnabled(s.html);
    ActionFilePrintLog->setEnabled(s.printLog);
    ActionViewPrev->setEnabled(s.prev);
    ActionViewNext->setEnabled(s.next);
}
