// The take-over of an older generation's settings: the helpers, and the main window's
// ConvertEnvironment that asks, copies and reports.
#include "morvane/mainwindow/EnvConvert.h"

#include "common/Localestring.h"
#include "morvane/core/Managedirunit.h"
#include "morvane/mainwindow/MainUnit.h"
#include "platform/sys/Codepage.h"
#include "platform/sys/FileHandle.h"
#include "platform/sys/FileNames.h"
#include "platform/sys/Folders.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/RegularFile.h"
#include "platform/sys/ReplaceFile.h"
#include "platform/sys/gui/MessageBoxService.h"

#include <QString>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iterator>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace envconvert {
namespace {

// A folder path as long as any other path; older versions cut it to 63 bytes, which only
// turned long folders into wrong ones.
constexpr size_t kFolderKeyBytes = 259;
constexpr size_t kUnitTextBytes = 259;
constexpr const char* kDefaultPressure = "Kg/cm2";

std::string machineIni() { return sys::iniFilePath(sys::windowsDir() + "/QUENTARO.INI"); }

std::string withSlash(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

// The file named in any letter case inside `folder`, else its own spelling there.
std::string fileIn(const std::string& folder, const char* name) {
    if (auto found = sys::findNoCase(folder, name)) return *found;
    return withSlash(folder) + name;
}

bool readAll(const std::string& path, std::string& bytes) { return sys::ReadRegularFile(path, bytes); }

} // namespace

bool IsSettled(const std::string& tag) {
    if (tag.size() < 4) return false;
    const std::string tail = tag.substr(tag.size() - 4);
    return std::equal(tail.begin(), tail.end(), kSettledTag, [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

std::string ReadMachineKey(const std::string& key, const std::string& def) {
    const TMemIniFile ini(machineIni());
    return ini.ReadString("Config", key, def);
}

bool WriteMachineKey(const std::string& key, const std::string& value) {
    TMemIniFile ini(machineIni());
    ini.WriteString("Config", key, value);
    return ini.UpdateFile();
}

std::string GenerationFolder(const std::string& keyValue) {
    const std::string cut = sys::cutUtf8ToAnsiBytes(keyValue, kFolderKeyBytes);
    if (cut.empty()) return {};
    return withSlash(sys::toSlashes(cut));
}

int FindOlderGeneration(const std::function<std::string(const char* key)>& readKey, std::string& folder) {
    for (size_t i = 0; i < kOlderGenerations.size(); ++i) {
        const OlderGeneration& g = kOlderGenerations[i];
        const std::string dir = GenerationFolder(readKey(g.dirKey));
        if (dir.empty()) continue;
        if (!sys::TUniqueFd(sys::OpenRegularFile(fileIn(dir, g.programFile)))) continue;
        folder = dir;
        return static_cast<int>(i);
    }
    return -1;
}

bool AdjustUserCnf(const std::string& newUserConfDir, const std::string& oldUserConfDir) {
    const TMemIniFile oldCnf(fileIn(oldUserConfDir, "USER.CNF"));
    const std::string pressure =
        sys::cutUtf8ToAnsiBytes(oldCnf.ReadString("Measure", "Preaaure", kDefaultPressure), kUnitTextBytes);
    TMemIniFile cnf(fileIn(newUserConfDir, "USER.CNF"));
    // The list columns of the older generations do not match this one's.
    for (const char* key : {"List Column Array", "List Column Size", "Sort Field"}) cnf.DeleteKey("Default", key);
    cnf.DeleteKey("Measure", "Preaaure");
    cnf.WriteString("Measure", "Pressure", pressure);
    return cnf.UpdateFile();
}

bool ConvertPointList(const std::string& userConfDir) {
    const std::optional<std::string> loca = sys::findNoCase(userConfDir, "LOCA.LST");
    if (!loca) return false;
    const std::string& locaPath = *loca;
    std::string bytes;
    if (!readAll(locaPath, bytes)) return false;
    std::string out;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        const size_t next = end == std::string::npos ? bytes.size() : end + 1;
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out += line + ",\r\n";
        start = next;
    }
    if (sys::ReplaceFile(fileIn(userConfDir, "POINT.LST"), out) != sys::ReplaceStatus::Ok) return false;
    std::error_code ec;
    fs::remove(locaPath, ec);
    return true;
}

bool HoldsFiles(const std::string& folder) {
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file(ec) && !e.is_symlink(ec)) return true;
    return false;
}

} // namespace envconvert

namespace {

// Where the user finds the settings that could not be put back.
QString notPutBackText(const std::string& where) {
    QString text = LocaleText(catalogue::Added::SettingsNotPutBack);
    const qsizetype at = text.indexOf(QStringLiteral("%s"));
    if (at >= 0) text.replace(at, 2, QString::fromStdString(where));
    return text;
}

} // namespace

void TMainForm::TakeUpKeptSettings() {
    using namespace envconvert;
    const std::string keep = TopDir + "USERCONF.keep/";
    // A copy a run was making, or deleting, when it ended is never anyone's only copy.
    TKeptFolder::ClearLeftScratch(keep);
    // Only an unsettled take-over keeps anything aside; once settled, what it kept is no longer
    // the settings in use and must not undo it. A copy that cannot be put back now stays where
    // it is: the take-over's turn tries again and tells the user.
    if (!IsSettled(ReadMachineKey(kTagKey, kSettledTag)))
        TKeptFolder::PutBackLeftCopy(TopDir + "USERCONF/", keep, false);
}

void TMainForm::ConvertEnvironment() {
    using namespace envconvert;
    if (IsSettled(ReadMachineKey(kTagKey, kSettledTag))) return;
    CommonData* record = OpenCommonData();
    if (!record) return; // asked again at the next start

    const std::string newConf = TopDir + "USERCONF/";
    const std::string keep = TopDir + "USERCONF.keep/";
    const QString caption = LocaleText(kMsgCaption);
    const unsigned info = msgbox::MB_OK | msgbox::MB_ICONINFORMATION;
    const unsigned warning = msgbox::MB_OK | msgbox::MB_ICONWARNING;
    // True once the user-configuration folder changed: the window then takes up its settings.
    const auto run = [&]() -> bool {
        // Settings an earlier run kept aside went back at the start, before the window read
        // them. Those that could not go back then are tried once more: a later copy must never
        // take their place. Opening the record wrote the window's copy of "USER.CNF"; the kept
        // one goes over it.
        const TKeptFolder::LeftCopy left = TKeptFolder::PutBackLeftCopy(newConf, keep);
        if (left.outcome == TKeptFolder::Left::NotPutBack) {
            // Asked again at the next start, rather than right after this box.
            msgbox::show(notPutBackText(left.where), caption, warning, this);
            return true;
        }
        const bool putBack = left.outcome == TKeptFolder::Left::PutBack;

        std::string oldTop;
        const int found = FindOlderGeneration([](const char* key) { return ReadMachineKey(key, kSettledTag); }, oldTop);
        if (found < 0) {
            WriteMachineKey(kTagKey, kSettledTag);
            return putBack;
        }
        const OlderGeneration& g = kOlderGenerations[static_cast<size_t>(found)];
        QString ask = LocaleText(kMsgAskCopy);
        for (const QString& fill : {QString::fromUtf8(g.productName), QString::fromUtf8(kApplicationTitle)}) {
            const qsizetype at = ask.indexOf(QStringLiteral("%s"));
            if (at >= 0) ask.replace(at, 2, fill);
        }
        const unsigned yesNo = msgbox::MB_YESNO | msgbox::MB_ICONQUESTION;
        if (msgbox::show(ask, caption, yesNo, this) != msgbox::IDYES) {
            if (msgbox::show(LocaleText(kMsgAskAgain), caption, yesNo, this) != msgbox::IDYES)
                WriteMachineKey(kTagKey, kSettledTag);
            return putBack;
        }

        const std::string oldConf = withSlash(sys::resolveNoCase(oldTop + "USERCONF"));
        bool finished = false;
        std::string keptIn; // where the settings stay when they could not be put back
        {
            // Until the take-over is whole and its tag written, the present settings are kept
            // aside: a copy or an update that fails puts them back, and a run that ends in the
            // middle leaves them for the next start to put back.
            TKeptFolder kept(newConf, keep);
            if (kept.Kept() && HoldsFiles(oldConf)) {
                kept.Replacing();
                DeleteFolder(newConf, false);
                if (ShellCopyFolder(newConf, oldConf, this) != 0) {
                    ReachTakeOverStep(TakeOverStep::Copied);
                    if (AdjustUserCnf(newConf, oldConf)) {
                        // A missing place list is no failure: not every generation has one.
                        if (found == kOldestGeneration) ConvertPointList(newConf);
                        ReachTakeOverStep(TakeOverStep::Adjusted);
                        finished = WriteMachineKey(kTagKey, g.tag);
                    }
                }
                if (finished) {
                    ReachTakeOverStep(TakeOverStep::Tagged);
                    kept.Finished();
                } else if (!kept.Restore()) {
                    keptIn = kept.Where();
                }
            }
        }
        if (!finished && !keptIn.empty()) {
            // One box: what failed, and where the settings are until the next start puts them back.
            msgbox::show(LocaleText(kMsgCopyFailed) + QLatin1Char('\n') + notPutBackText(keptIn), caption, warning,
                         this);
        } else if (!finished) {
            msgbox::show(LocaleText(kMsgCopyFailed), caption, info, this);
        } else {
            msgbox::show(LocaleText(kMsgCopyDone), caption, info, this);
        }
        return true;
    };
    bool changed = false;
    try {
        changed = run();
    } catch (...) {
        CloseCommonData(record);
        throw;
    }
    // Closing the record re-reads "USER.CNF" into the window's copy.
    CloseCommonData(record);
    if (changed) {
        LoadMeasureUnits();
        ApplyGraphSettings();
    }
}
