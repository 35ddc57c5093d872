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
// Counts the changes of the two above, so that a reader of many dates knows its format is still
// the one in force without making it again.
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
    g_shortDateFormat = format;
    ++g_dateSettingsChanges;
}

char DateSeparator() {
    if (!g_dateSeparator) g_dateSeparator = localeDateSeparator();
    return *g_dateSeparator;
}

void SetDateSeparator(char separator) {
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

QString ShortDateDisplayFormat() {
    // Qt's form of the format is made again only when the format changes: the log list shows
    // thousands of dates.
    thread_local std::string format;
    thread_local char separator = 0;
    thread_local QString qtFormat;
    const std::string current = ShortDateFormat();
    const char currentSeparator = DateSeparator();
    if (qtFormat.isNull() || current != format || currentSeparator != separator) {
        qtFormat = qtDateFormat(current, currentSeparator);
        format = current;
        separator = currentSeparator;
    }
    return qtFormat;
}

namespace {

// Qt's form of a date format of numbers and literal text, read once per format: the log list
// shows thousands of dates, and Qt reads the format again for each.
struct DatePart {
    char field = 0; // 'd', 'M', 'y', or 0 for literal text
    int width = 0;
    QString text;
    std::string utf8; // the same text
};

// False for a format that holds anything but numeric days, months and years and literal text.
bool parseDateFormat(const QString& format, std::vector<DatePart>& parts) {
    parts.clear();
    const auto literal = [&](QChar c) {
        if (parts.empty() || parts.back().field != 0) parts.push_back(DatePart{});
        parts.back().text += c;
    };
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) {
            // Quoted text stands as it is; two quotes stand for one, inside quotes or out.
            if (i + 1 < format.size() && format[i + 1] == QLatin1Char('\'')) {
                literal(c);
                i += 2;
                continue;
            }
            qsizetype j = i + 1;
            for (; j < format.size(); ++j) {
                if (format[j] != QLatin1Char('\'')) {
                    literal(format[j]);
                } else if (j + 1 < format.size() && format[j + 1] == QLatin1Char('\'')) {
                    literal(format[j]);
                    ++j;
                } else {
                    break;
                }
            }
            i = j + 1;
            continue;
        }
        if (c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y')) {
            qsizetype n = 1;
            while (i + n < format.size() && format[i + n] == c) ++n;
            const bool numeric = c == QLatin1Char('y') ? (n == 2 || n == 4) : n <= 2;
            if (!numeric) return false;
            parts.push_back(DatePart{static_cast<char>(c.unicode()), static_cast<int>(n), QString(), std::string()});
            i += n;
            continue;
        }
        if (c.unicode() < 0x80 && std::isalpha(static_cast<unsigned char>(c.unicode()))) return false;
        literal(c);
        ++i;
    }
    for (DatePart& part : parts) part.utf8 = part.text.toStdString();
    return true;
}

// The numbers of a date as the formats write them: at least `width` digits.
template <class Out> void appendDigits(Out&& put, int value, int width) {
    char digits[12];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (int pad = n; pad < width; ++pad) put('0');
    while (n > 0) put(digits[--n]);
}

// Whether the hand-made date applies: the format is of numbers, and the date one Qt writes
// with its numbers as they are.
bool handFormats(bool numeric, int year, int month, int day) {
    return numeric && year >= 1 && QDate::isValid(year, month, day);
}

template <class Put, class Literal>
void writeDate(const std::vector<DatePart>& parts, int year, int month, int day, Put&& put, Literal&& literal) {
    for (const DatePart& part : parts) {
        switch (part.field) {
        case 'd': appendDigits(put, day, part.width); break;
        case 'M': appendDigits(put, month, part.width); break;
        case 'y': appendDigits(put, part.width == 2 ? year % 100 : year, part.width); break;
        default: literal(part); break;
        }
    }
}

} // namespace

QString FormatShortDate(const QDate& date) {
    const QString format = ShortDateDisplayFormat();
    thread_local QString parsedFor;
    thread_local std::vector<DatePart> parts;
    thread_local bool numeric = false;
    if (parsedFor.isNull() || parsedFor != format) {
        numeric = parseDateFormat(format, parts);
        parsedFor = format;
    }
    if (!handFormats(numeric, date.year(), date.month(), date.day())) return date.toString(format);
    QString out;
    out.reserve(format.size() + 4);
    writeDate(parts, date.year(), date.month(), date.day(), [&](char c) { out += QLatin1Char(c); },
              [&](const DatePart& part) { out += part.text; });
    return out;
}

void AppendShortDate(std::string& out, int year, int month, int day) {
    // The format is read again only when the date settings change.
    thread_local bool known = false;
    thread_local unsigned changes = 0;
    thread_local std::vector<DatePart> parts;
    thread_local bool numeric = false;
    const unsigned now = g_dateSettingsChanges.load(std::memory_order_relaxed);
    if (!known || changes != now) {
        numeric = parseDateFormat(ShortDateDisplayFormat(), parts);
        changes = now;
        known = true;
    }
    if (!handFormats(numeric, year, month, day)) {
        out += FormatShortDate(QDate(year, month, day)).toStdString();
        return;
    }
    writeDate(parts, year, month, day, [&](char c) { out.push_back(c); },
              [&](const DatePart& part) { out += part.utf8; });
}
