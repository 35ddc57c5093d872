#include "common/Qncommon.h"

#include "common/Localestring.h"
#include "pellivar/Pellivar.h"
#include "platform/sys/FileNames.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Locale.h"
#include "platform/sys/WinVersion.h"
#include "platform/sys/gui/MessageBoxService.h"
#include "platform/sys/gui/Shell.h"

#include <QDate>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLocale>
#include <QString>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace fs = std::filesystem;

extern "C" {
CommonData* _QuenCommonData = nullptr;
}

namespace {

constexpr int32_t kMsgDummy = 0; // placeholder text "dummy", never meant to be shown
// The machine settings file in the Windows folder.
constexpr const char* kMachineIni = "QUENTARO.INI";
constexpr unsigned kWarningOk = msgbox::MB_OK | msgbox::MB_ICONWARNING;

// Installed families that stand in for the design's fonts, best match first. The Japanese
// font is a proportional Gothic, as "ＭＳ Ｐゴシック" is.
constexpr const char* kJapaneseFamilies[] = {"IPAPGothic", "IPAGothic", "Noto Sans CJK JP", "VL PGothic",
                                             "TakaoPGothic"};
constexpr const char* kWesternFamilies[] = {"DejaVu Sans", "Liberation Sans", "Noto Sans", "Nimbus Sans"};

template <size_t N>
std::string installedFamily(const char* const (&candidates)[N]) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return candidates[0];
    // Asked by name, not looked up in the list of families: on a Japanese desktop the list names
    // these fonts in Japanese ("IPA Pゴシック").
    for (const char* c : candidates)
        if (QFontDatabase::hasFamily(QString::fromUtf8(c))) return c;
    return QGuiApplication::font().family().toStdString();
}

QString messageText(int32_t lcid, int32_t id) { return QString::fromUtf8(catalogue::text(lcid, id)); }

int showCommonMessage(int32_t lcid, int32_t textId, int32_t captionId, QWidget* owner) {
    QString text = textId == kMsgDummy ? QString() : messageText(lcid, textId);
    if (text.isEmpty()) text = messageText(lcid, catalogue::kMsgEnvironmentBroken);
    QString caption = captionId == kMsgDummy ? QString() : messageText(lcid, captionId);
    if (caption.isEmpty()) caption = messageText(lcid, catalogue::kMsgProductName);
    return msgbox::show(text, caption, kWarningOk, owner);
}

// A folder of the program folder in the spelling of an existing entry of any letter case,
// else in `spelling`.
std::string subFolder(const std::string& parent, const char* spelling) {
    if (auto found = sys::findNoCase(parent, spelling)) return *found;
    return (fs::path(parent) / spelling).string();
}

void createOneLevel(const std::string& folder) {
    std::error_code ec;
    fs::create_directory(folder, ec); // a folder that cannot be made is left to its users
}

WinVersionBlock versionBlock() {
    WinVersionBlock block{};
    block.size = sizeof(WinVersionBlock);
    const sys::WinVersion v = sys::windowsVersion();
    block.majorVersion = static_cast<uint32_t>(v.major);
    block.minorVersion = static_cast<uint32_t>(v.minor);
    block.buildNumber = static_cast<uint32_t>(v.build);
    block.platformId = static_cast<uint32_t>(v.platformId);
    return block;
}

// The configured log folder of the generation, or nothing. Read whole: get_log_dir reports a
// folder longer than its path buffer as not configured, and taking that for "none" would
// replace the user's log folder with the default one.
std::optional<std::string> configuredLogFolder(int32_t programType) {
    const char* key = programType == 4 ? "Nx Log Dir" : programType == 3 ? "TQ Log Dir" : "Log Dir";
    std::string buffer(32768, '\0');
    if (get_prof_path("Config", key, kMachineIni, static_cast<int>(buffer.size()), buffer.data()) <= 0) return std::nullopt;
    buffer.resize(std::strlen(buffer.c_str()));
    if (buffer.empty()) return std::nullopt;
    return buffer;
}

// Pellivar's writers cut trailing separators in the caller's buffer; give them a copy.
template <typename Fn>
void withPathBuffer(const std::string& path, Fn fn) {
    std::string copy = path;
    copy.push_back('\0');
    fn(copy.data());
}

// Process-wide date settings; unset until first read or written.
std::optional<std::string> g_shortDateFormat;
std::optional<char> g_dateSeparator;
// Counts the changes of the two above: what is kept of the dates written under them is dropped
// when the count moves.
std::atomic<unsigned> g_dateSettingsChanges{0};

char localeDateSeparator() {
    const QString f = QLocale::system().dateFormat(QLocale::ShortFormat);
    for (QChar c : f)
        if (!c.isLetter() && c != u'\'' && c.unicode() < 0x80) return static_cast<char>(c.unicode());
    return '/';
}

std::string localeShortDateFormat() {
    std::string f = QLocale::system().dateFormat(QLocale::ShortFormat).toStdString();
    return f.empty() ? std::string("M/d/yyyy") : f;
}

// Text shown as it stands, in one pair of Qt's quotes (two literals side by side would read as
// one with a quote in it); an apostrophe inside is doubled. Converted whole, so that a character
// of several bytes stays one character.
QString qtLiteral(const std::string& text) {
    if (text.empty()) return QString();
    QString t = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    t.replace(u'\'', QStringLiteral("''"));
    return QStringLiteral("'") + t + QStringLiteral("'");
}

bool isDatePart(char c) {
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == 'd' || lower == 'm' || lower == 'y';
}

// The short date format in Qt's notation: day, month and year runs become Qt's, "/" the date
// separator, text in single or double quotes is shown without its quotes (as the class library
// does; locale formats such as "d.MM.yy 'г'." rely on it), every other character as it is.
QString qtDateFormat(const std::string& format, char separator) {
    QString out;
    std::string literal;
    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        if (isDatePart(c)) {
            out += qtLiteral(literal);
            literal.clear();
            const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            size_t run = 1;
            while (i + run < format.size() &&
                   std::tolower(static_cast<unsigned char>(format[i + run])) == static_cast<unsigned char>(lower))
                ++run;
            if (lower == 'd') out += QString(static_cast<qsizetype>(std::min<size_t>(run, 4)), u'd');
            else if (lower == 'm') out += QString(static_cast<qsizetype>(std::min<size_t>(run, 4)), u'M');
            else out += run <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
            i += run;
        } else if (c == '\'' || c == '"') {
            const size_t close = format.find(c, i + 1);
            const size_t end = close == std::string::npos ? format.size() : close;
            literal += format.substr(i + 1, end - i - 1);
            i = close == std::string::npos ? format.size() : close + 1;
        } else {
            literal.push_back(c == '/' ? separator : c);
            ++i;
        }
    }
    return out + qtLiteral(literal);
}

} // namespace

CommonData::CommonData(int32_t programType, int32_t languageId)
    : OsVersionInfo(versionBlock()), LanguageId(languageId), FontCharset(1), FontName(LanguageFontName(languageId)),
      FontSize(LanguageFontSize(languageId)), ProgramType(programType), HtmlHelpEntry(nullptr) {
    NormalizeShortDateFormat();

    std::string program = sys::programDir();
    while (program.size() > 1 && program.back() == '/') program.pop_back();

    HelpModule = FindHelpFolder(program, languageId);
    if (HelpAvailable()) HtmlHelpEntry = &OpenHelpTopic;
    else ShowHelpNotice(languageId);

    // The settings library picks its folder keys by the generation, so it is written first.
    set_prof_int("Config", "Version", 10, programType, kMachineIni);

    ProgramFolder = program;
    withPathBuffer(ProgramFolder, [](char* p) { set_top_dir(p); });

    WorkFolder = subFolder(ProgramFolder, "Work");
    UserConfFolder = subFolder(ProgramFolder, "USERCONF");
    createOneLevel(UserConfFolder);

    if (auto configured = configuredLogFolder(programType)) {
        LogFolder = *configured;
    } else {
        LogFolder = subFolder(ProgramFolder, "Log");
        createOneLevel(LogFolder);
        withPathBuffer(LogFolder, [](char* p) { set_log_dir(p); });
    }
}

QString CommonData::GetMessage(int32_t id) const { return messageText(LanguageId, id); }

QString CommonData::GetMessage(catalogue::Added id) const {
    return QString::fromUtf8(catalogue::text(LanguageId, id));
}

int CommonData::ShowMessage(int32_t textId, int32_t captionId, QWidget* owner) const {
    return showCommonMessage(LanguageId, textId, captionId, owner);
}

void CommonData::ApplyFont(QFont& font) const {
    font.setFamily(QString::fromStdString(FontName));
    font.setPointSize(FontSize);
}

void CommonData::ShowHelp(const char* topic) const {
    if (HtmlHelpEntry && topic) HtmlHelpEntry(HelpModule.c_str(), topic);
}

bool ShowErrorCodeMessage(const CommonData* record, int32_t code, int32_t captionId, QWidget* owner) {
    int32_t message = 0;
    switch (code) {
    case -2006:
    case -2004: message = 545; break; // "Data read failed"
    case -2005: message = 541; break; // "Failed to save data."
    case -1005: message = 542; break; // "Failed to save file."
    case -1004: message = 543; break; // "Failed to read the file."
    case -1002: message = 529; break; // "File creation failed"
    case -1001: message = 530; break; // "File can't open"
    default: return true;
    }
    // The design showed this on _QuenCommonData whatever record it was given; the record given
    // is the one the caller holds, and a caller without one still gets its message.
    const CommonData* shown = record ? record : _QuenCommonData;
    const int32_t lcid = shown ? shown->LanguageId : sys::userLocaleId();
    showCommonMessage(lcid, message, captionId, owner);
    return false;
}

CommonData* OpenCommonData(int32_t lcid, const std::function<void()>& writeUserCnf) {
    if (_QuenCommonData) return nullptr;
    if (writeUserCnf) writeUserCnf();
    _QuenCommonData = new CommonData(4, lcid);
    return _QuenCommonData;
}

void CloseCommonData(CommonData* record, const std::function<void()>& reloadUserCnf) {
    // Only the record being closed is let go: a stray close (null, or a record of a bracket
    // that never opened) must not leave an open bracket with a dangling or null pointer.
    if (record) {
        if (_QuenCommonData == record) _QuenCommonData = nullptr;
        delete record;
    }
    if (reloadUserCnf) reloadUserCnf();
}

std::string LanguageFontName(int32_t lcid) {
    return lcid == catalogue::kJapaneseLcid ? installedFamily(kJapaneseFamilies) : installedFamily(kWesternFamilies);
}

int32_t LanguageFontSize(int32_t lcid) { return lcid == catalogue::kJapaneseLcid ? 9 : 8; }

void ApplyLanguageFont(QFont& font, int32_t lcid) {
    font.setFamily(QString::fromStdString(LanguageFontName(lcid)));
    font.setPointSize(LanguageFontSize(lcid));
}

bool HelpAvailable() { return shell::urlOpenerAvailable(); }

std::string FindHelpFolder(const std::string& programFolder, int32_t lcid) {
    std::vector<std::string> bases;
    if (const char* bin = std::getenv("MORVANE_BIN_DIR"); bin && *bin) bases.emplace_back(bin);
    bases.push_back(sys::executableDir());
    bases.push_back(programFolder);
    const char* language = lcid == catalogue::kJapaneseLcid ? "ja" : "en";
    for (const std::string& base : bases) {
        if (base.empty()) continue;
        const auto help = sys::findNoCase(base, "help");
        std::error_code ec;
        if (!help || !fs::is_directory(*help, ec)) continue;
        for (const char* folder : {language, "en"}) {
            const auto pages = sys::findNoCase(*help, folder);
            if (pages && fs::is_directory(*pages, ec)) return *pages;
        }
    }
    return std::string();
}

bool OpenHelpTopic(const char* helpFolder, const char* topic) {
    if (!helpFolder || !*helpFolder) return false;
    // "QTNX.chm::/Travel/Travel.html#select": the page after "::", the anchor after "#".
    std::string page = topic ? topic : "";
    const size_t colons = page.find("::");
    page = colons == std::string::npos ? std::string() : page.substr(colons + 2);
    std::string anchor;
    if (const size_t hash = page.find('#'); hash != std::string::npos) {
        anchor = page.substr(hash + 1);
        page.resize(hash);
    }
    page = sys::toSlashes(page);
    while (!page.empty() && page.front() == '/') page.erase(0, 1);
    // Pages come from the help folder only.
    for (const fs::path& part : fs::path(page))
        if (part == ".." || part == ".") page.clear();
    std::error_code ec;
    std::string file;
    if (!page.empty()) file = sys::resolveNoCase((fs::path(helpFolder) / page).string());
    if (file.empty() || !fs::is_regular_file(file, ec)) {
        // A topic without a page still gets help: the index.
        file = sys::resolveNoCase((fs::path(helpFolder) / "index.html").string());
        anchor.clear();
        if (!fs::is_regular_file(file, ec)) return false;
    }
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(file));
    if (!anchor.empty()) url.setFragment(QString::fromStdString(anchor));
    // A desktop whose opener finds no program for a page cannot show help, as one without an
    // opener cannot: the user hears it in the same words.
    const int32_t lcid = _QuenCommonData ? _QuenCommonData->LanguageId : sys::userLocaleId();
    return shell::openWithDesktop(url.toString(QUrl::FullyEncoded), [lcid] { ShowHelpNotice(lcid); });
}

void ShowHelpNotice(int32_t lcid) {
    const QString text = lcid == catalogue::kJapaneseLcid
                             ? QStringLiteral("このコンピュータではHTMLヘルプは動作しません。")
                             : QStringLiteral("HTML Help is not installed in this PC.");
    msgbox::show(text, QStringLiteral("NOTICE"), msgbox::MB_OK | msgbox::MB_ICONINFORMATION);
}

std::string ShortDateFormat() {
    if (!g_shortDateFormat) g_shortDateFormat = localeShortDateFormat();
    return *g_shortDateFormat;
}

void SetShortDateFormat(const std::string& format) {
    // Every common-data record sets the format again; what was written under it still holds.
    if (ShortDateFormat() == format) return;
    g_shortDateFormat = format;
    ++g_dateSettingsChanges;
}

char DateSeparator() {
    if (!g_dateSeparator) g_dateSeparator = localeDateSeparator();
    return *g_dateSeparator;
}

void SetDateSeparator(char separator) {
    if (DateSeparator() == separator) return;
    g_dateSeparator = separator;
    ++g_dateSettingsChanges;
}

std::string NormalizedShortDateFormat(std::string_view format, char separator) {
    std::string out;
    std::optional<char> previous;
    for (const char c : format) {
        if (previous && c == *previous) continue;
        if (c == separator) {
            out.push_back(c);
            continue;
        }
        previous = c;
        switch (c) {
        case 'd':
        case 'D': out += "dd"; break;
        case 'm':
        case 'M': out += "mm"; break;
        case 'y':
        case 'Y': out += "yyyy"; break;
        default: out.push_back(c); break;
        }
    }
    return out;
}

void NormalizeShortDateFormat() { SetShortDateFormat(NormalizedShortDateFormat(ShortDateFormat(), DateSeparator())); }

namespace {

// What dates read as under the process-wide short date format: Qt's form of the format and the
// text of each day written so far. Both are kept for the thread until the date settings change,
// the one rule they go stale by; the log list writes thousands of dates, of a few hundred days.
struct ShortDates {
    bool known = false;
    unsigned changes = 0;
    QString format;
    std::unordered_map<std::int64_t, std::string> days; // UTF-8, by year, month and day
};

// A book holds at most a few thousand days; a writer of more starts again rather than grow.
constexpr size_t kMaxRememberedDays = 1 << 16;

ShortDates& shortDates() {
    thread_local ShortDates dates;
    const unsigned now = g_dateSettingsChanges.load(std::memory_order_relaxed);
    if (!dates.known || dates.changes != now) {
        dates.format = qtDateFormat(ShortDateFormat(), DateSeparator());
        dates.days.clear();
        dates.changes = now;
        dates.known = true;
    }
    return dates;
}

} // namespace

QString ShortDateDisplayFormat() { return shortDates().format; }

QString FormatShortDate(const QDate& date) { return date.toString(ShortDateDisplayFormat()); }

void AppendShortDate(std::string& out, int year, int month, int day) {
    ShortDates& dates = shortDates();
    // A day no calendar has reads as Qt writes it (empty), and is not worth a place.
    if (!QDate::isValid(year, month, day)) {
        out += QDate(year, month, day).toString(dates.format).toStdString();
        return;
    }
    const std::int64_t key = static_cast<std::int64_t>(year) * 512 + month * 32 + day;
    auto found = dates.days.find(key);
    if (found == dates.days.end()) {
        if (dates.days.size() >= kMaxRememberedDays) dates.days.clear();
        found = dates.days.emplace(key, QDate(year, month, day).toString(dates.format).toStdString()).first;
    }
    out += found->second;
}
