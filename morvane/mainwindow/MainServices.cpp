// Services of the main window that every window calls: comma lists and colour texts, table
// re-reads, the language font, folder removal with the profile tables closed, message boxes
// with catalogue texts, help pages, the common-data bracket and the graph look.
#include "morvane/mainwindow/MainUnit.h"

#include "common/Localestring.h"
#include "common/Qncommon.h"
#include "morvane/core/DiveIntake.h"
#include "morvane/core/Managedirunit.h"
#include "morvane/core/ProfileTables.h"
#include "morvane/graph/GraphUnit.h"
#include "morvane/mainwindow/ClosedProfileTables.h"
#include "morvane/mainwindow/InfoPanels.h"
#include "morvane/mainwindow/SplashUnit.h"
#include "morvane/mainwindow/WorkingUnit.h"
#include "morvane/settings/ColorText.h"
#include "morvane/settings/GraphLook.h"
#include "platform/chart/Chart.h"
#include "platform/db/Table.h"
#include "platform/sys/FolderIdentity.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/gui/Application.h"
#include "platform/sys/gui/MessageBoxService.h"
#include "platform/sys/gui/Pump.h"

#include <QApplication>
#include <QStringList>
#include <algorithm>
#include <exception>

int TMainForm::CsvIntAt(const std::string& text, int index, int def) { return graph::CsvIntAt(text, index, def); }

std::uint32_t TMainForm::TextToColor(const std::string& text, std::uint32_t def) {
    return graph::TextToColor(text, def);
}

std::string TMainForm::ColorToText(std::uint32_t color) { return graph::ColorToText(color); }

// Only tables that are open are reopened; closed ones stay closed. The current row's ID is taken
// before the close and found again after the open. An empty table gives a null ID, and its cursor
// then stays where Open leaves it.
void TMainForm::RefreshTables() {
    for (db::TTable* table : {&LogTable(), &TravelTable()}) {
        if (!table->Active()) continue;
        const db::TValue id = table->IsEmpty() ? db::TValue{} : table->FieldByName("ID").Value();
        table->Close();
        table->Open();
        if (!db::IsNullValue(id)) table->Locate("ID", {id});
    }
}

// Opens only a closed table and returns the same table, so callers can chain on it.
db::TTable& TMainForm::OpenForAction(db::TTable& table) {
    if (!table.Active()) table.Open();
    return table;
}

void TMainForm::RefreshTablesAfterEditor() {
    ReportFromGuard(*this, [this] { RefreshTables(); });
}

void TMainForm::SetLanguageFont(QFont& font) const { ApplyLanguageFont(font, Lcid); }

// Adding the trailing '/' makes "x/Work" and "x/Work/" the same folder. The log-book check runs
// before any profile table is closed, and a refusal returns false.
bool TMainForm::DeleteFolder(const std::string& folder, bool removeFolder) {
    std::string dir = folder;
    if (dir.empty() || dir.back() != '/') dir += '/';
    // Emptying the work folder, or any folder, never takes the open log book's tables with it,
    // wherever the book was opened.
    if (!LogDir().empty() && sys::LiesInFolders(LogDir(), {dir})) return false;

    // profiles lives until return, so the profile tables stay closed for the whole deletion.
    const TClosedProfileTables profiles(*this);
    return DeleteDirectoryKeepingLogBooks(dir, removeFolder, KeptLogBookFolders);
}

// Sorting and unique drop repeated folders, and clearing the list means each folder is reported
// once. For example {"b/","a/","b/"} becomes "a/\nb/". The folders replace only the first "%s" in
// the text; a text without one is shown without them.
void TMainForm::TellKeptLogBookFiles() {
    if (KeptLogBookFolders.empty()) return;
    std::sort(KeptLogBookFolders.begin(), KeptLogBookFolders.end());
    KeptLogBookFolders.erase(std::unique(KeptLogBookFolders.begin(), KeptLogBookFolders.end()),
                             KeptLogBookFolders.end());
    QStringList folders;
    for (const std::string& folder : KeptLogBookFolders) folders << QString::fromStdString(folder);
    KeptLogBookFolders.clear();
    QString text = LocaleText(catalogue::Added::LogBookFilesKept);
    const qsizetype at = text.indexOf(QStringLiteral("%s"));
    if (at >= 0) text.replace(at, 2, folders.join(u'\n'));
    ShowTextBox(text, msgbox::MB_OK | msgbox::MB_ICONWARNING);
}

void TMainForm::ShowError(const std::exception& e) { MorvaneApplication::showException(e); }

std::string TMainForm::Message(int id) const { return LocaleText(id).toStdString(); }

namespace {

// The stay-on-top wait windows would cover the box. The box belongs to the main window even
// while a wait window disables it, and so stands over it.
int showOverWaitWindows(TMainForm& form, const QString& text, const QString& caption, unsigned flags) {
    // Visibility is taken before hiding, so only the windows that were shown come back after the
    // box closes.
    const bool splashShown = form.SplashForm && form.SplashForm->isVisible();
    const bool workingShown = form.WorkingForm && form.WorkingForm->isVisible();
    if (form.SplashForm) form.SplashForm->hide();
    if (form.WorkingForm) form.WorkingForm->hide();
    const int result = msgbox::show(text, caption, flags, &form);
    if (form.SplashForm && splashShown) form.SplashForm->show();
    if (form.WorkingForm && workingShown) form.WorkingForm->show();
    return result;
}

} // namespace

int TMainForm::ShowMessageBoxCaption(int messageId, const std::string& caption, unsigned flags) {
    return showOverWaitWindows(*this, LocaleText(messageId), QString::fromStdString(caption), flags);
}

int TMainForm::ShowTextBox(const QString& text, unsigned flags) {
    return showOverWaitWindows(*this, text, QString::fromUtf8(kApplicationTitle), flags);
}

int TMainForm::ShowMessageBox(int messageId, int captionId, unsigned flags) {
    // A captionId of 0 gives the application title.
    const QString caption = captionId == 0 ? QString::fromUtf8(kApplicationTitle) : LocaleText(captionId);
    return ShowMessageBoxCaption(messageId, caption.toStdString(), flags);
}

void TMainForm::ShowHelp(const std::string& topic) {
    // With no help module set, nothing opens.
    if (HelpModule.empty()) return;
    OpenHelpTopic(HelpModule.c_str(), topic.c_str());
}

void TMainForm::CloseHelp() {
    // Help pages open in the desktop's browser, which this program does not own.
}

// Each step is skipped when there is no UserCnf.
CommonData* TMainForm::OpenCommonData() {
    return ::OpenCommonData(Lcid, [this] {
        if (UserCnf) UserCnf->UpdateFile();
    });
}

void TMainForm::CloseCommonData(CommonData* record) {
    ::CloseCommonData(record, [this] {
        if (UserCnf) UserCnf->Rename(UserCnf->FileName(), true);
    });
}

// Without a UserCnf nothing changes. Without the graph window the method ends once the main
// graph's look is applied; with it, the look is copied and both charts are repainted.
void TMainForm::ApplyGraphSettings() {
    if (!UserCnf) return;
    const graph::GraphLook look = graph::ReadGraphLook(*UserCnf);
    // Whether a gradient wall is allowed depends on the graph window existing and on TopDir.
    const bool gradient = graph::GradientWallAllowed(GraphForm != nullptr, TopDir);
    TChart& main = *LogInfoPanel->MainGraph;
    graph::ApplyGraphLook(main, look, gradient, Lcid, {{LogInfoPanel->DepthSeries, LogInfoPanel->WaterSeries}});
    if (!GraphForm) return;
    graph::CopyGraphLook(main, *GraphForm->Graph);
    GraphForm->SetBackColor(look.BackColor);
    GraphForm->CursorColor = look.CurColor;
    std::vector<graph::GraphSlotSeries> slotSeries;
    // Each of the kSlots slots contributes one pair of depth and water series.
    for (int s = 0; s < TGraphForm::kSlots; ++s) slotSeries.push_back({GraphForm->DepthSeries[s], GraphForm->WaterSeries[s]});
    graph::ApplyGraphLines(look, slotSeries);
    GraphForm->ApplySlotColors(look.ExpColor);
    GraphForm->Graph->LeftAxis().TitleAngle = graph::GraphTitleAngle(Lcid);
    GraphForm->Graph->RightAxis().TitleAngle = graph::GraphTitleAngle(Lcid);
    main.Invalidate();
    GraphForm->Graph->Invalidate();
}

int TMainForm::BuildProfileTables(const std::string& folder, db::TTable& logTable) {
    return profiletables::BuildProfileTables(folder, logTable) ? 1 : 0;
}

int TMainForm::AddReceivedDive(const ProfileInfo& info, const std::string& profilePath, const std::string& watchName,
                               int hasTemperature) {
    // Only IntakeResult::Stored gives 1; every other result gives 0.
    return StoreReceivedDive(info, profilePath, watchName, hasTemperature) == IntakeResult::Stored ? 1 : 0;
}

IntakeResult TMainForm::StoreReceivedDive(const ProfileInfo& info, const std::string& profilePath,
                                          const std::string& watchName, int hasTemperature) {
    // A new intake is built on each call from the log table, log folder and settings as they are
    // at that moment.
    TDiveIntake intake{*this, LogTable(), LogDir(), UserCnf.get(), ReceivedDiveWaterTemp};
    return intake.AddReceivedDive(info, profilePath, watchName, hasTemperature);
}
