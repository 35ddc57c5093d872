#pragma once
// The common-data record: what every dialog and both print libraries need to know about the
// running program (the interface language and its font, the program, work, user-configuration
// and log folders, the help entry) and the message, font and help services on it.
//
// Morvane builds one record around each operation that needs it (OpenCommonData ...
// CloseCommonData) and points its _QuenCommonData at it meanwhile. Each print library gets the
// address at every entry point, keeps it in its own _QuenCommonData and uses its own copy of
// this unit on it, never freeing it. All deliverables are built from this header by one
// compiler, so an ordinary struct is one layout for all of them.
#include "platform/sys/Export.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class QDate;
class QFont;
class QString;
class QWidget;

namespace catalogue {
enum class Added : int32_t; // Localestring.h
}

// The Windows version block the record carries (148 bytes), filled from sys::windowsVersion().
struct WinVersionBlock {
    uint32_t size; // always 148
    uint32_t majorVersion;
    uint32_t minorVersion;
    uint32_t buildNumber;
    uint32_t platformId;
    char servicePack[128];
};
static_assert(sizeof(WinVersionBlock) == 148);

// Opens a help topic ("QTNX.chm::/Travel/Travel.html#select") from a help folder.
using HtmlHelpFunc = bool (*)(const char* helpFolder, const char* topic);

struct CommonData {
    // Builds the record. Also rebuilds the short date format, writes the generation and the top
    // folder into "QUENTARO.INI", creates "USERCONF" and, when no log folder is configured,
    // creates and configures "Log"; where the desktop cannot open pages it shows the fixed notice.
    CommonData(int32_t programType, int32_t languageId);
    ~CommonData() = default;
    CommonData(const CommonData&) = delete;
    CommonData& operator=(const CommonData&) = delete;

    // The catalogue text of id in the record's language; empty for an id outside 0 to 647.
    QString GetMessage(int32_t id) const;
    QString GetMessage(catalogue::Added id) const;
    // A warning box with OK, both texts from the catalogue; an empty text (or message 0, a
    // placeholder) falls back on message 100, an empty caption on message 101.
    int ShowMessage(int32_t textId, int32_t captionId, QWidget* owner = nullptr) const;
    // Family and size of the record's language.
    void ApplyFont(QFont& font) const;
    // Opens a help topic; nothing when no help is installed.
    void ShowHelp(const char* topic) const;
    // Help pages open in the desktop's browser, which the program does not own: nothing to close.
    void CloseHelp() const {}

    WinVersionBlock OsVersionInfo;
    int32_t LanguageId;          // 1041 selects the Japanese texts and font, any other English
    std::string ProgramFolder;   // the top data folder, no trailing '/'
    std::string WorkFolder;      // its "Work" folder (any letter case); not created here
    std::string UserConfFolder;  // its "USERCONF" folder: "USER.CNF", "RECONG.IND", the lists
    std::string LogFolder;       // the configured log folder, else "Log" in ProgramFolder
    uint8_t FontCharset;         // always 1 (the default character set)
    std::string FontName;        // an installed family standing in for the language's font
    int32_t FontSize;            // points: 9 for 1041, else 8
    int32_t ProgramType;         // program generation; Morvane passes 4
    HtmlHelpFunc HtmlHelpEntry;  // null when the desktop cannot open help pages
    std::string HelpModule;      // the help pages of the record's language
};

// Set while a record is open; each deliverable has its own.
MORVANE_EXPORT CommonData* _QuenCommonData;

// Shows the message of a settings-library or file error code through the record's ShowMessage
// (the given record, else _QuenCommonData, else the user's language). False when a message was
// shown, true for a code that is no error (nothing shown).
bool ShowErrorCodeMessage(const CommonData* record, int32_t code, int32_t captionId, QWidget* owner = nullptr);

// The main window's bracket around an operation that needs the record. OpenCommonData returns
// null and does nothing while a record is open; else it calls writeUserCnf (the main window
// writes its in-memory "USER.CNF", which the settings library and the print libraries read
// directly), builds a record with program type 4 and the main window's locale id, and sets
// _QuenCommonData. CloseCommonData destroys the record (null allowed), clears _QuenCommonData
// when it pointed at that record, and calls reloadUserCnf so the main window sees what was
// written to "USER.CNF" meanwhile.
CommonData* OpenCommonData(int32_t lcid, const std::function<void()>& writeUserCnf);
void CloseCommonData(CommonData* record, const std::function<void()>& reloadUserCnf);

// The language font rule, also for windows that hold no record.
std::string LanguageFontName(int32_t lcid);
int32_t LanguageFontSize(int32_t lcid);
void ApplyLanguageFont(QFont& font, int32_t lcid);

// Help pages open in the desktop's browser, so help is there wherever the desktop can open a
// page (shell::urlOpenerAvailable).
bool HelpAvailable();
// The help pages of a language: "help/ja" for 1041, else "help/en", in the folder "help" beside
// the program file (MORVANE_BIN_DIR when set), else in the program folder. The language's
// folder falls back on the English one; empty when there are no pages at all.
std::string FindHelpFolder(const std::string& programFolder, int32_t lcid);
// Opens a topic ("QTNX.chm::/Travel/Travel.html#select") as its page of helpFolder with the
// anchor; the help file alone, or a topic without a page, opens the folder's "index.html".
// OpenHelpTopic is the HtmlHelpFunc of a record.
bool OpenHelpTopic(const char* helpFolder, const char* topic);
// The fixed notice shown where the desktop cannot open help pages.
void ShowHelpNotice(int32_t lcid);

// The process-wide short date format, in the class library's notation ("d" day, "m" month,
// "y" year; "/" stands for the date separator; text in quotes stands as it is), and the date
// separator. Until set, both follow the user's locale.
std::string ShortDateFormat();
void SetShortDateFormat(const std::string& format);
char DateSeparator();
void SetDateSeparator(char separator);
// Every short date gets two-digit days and months and four-digit years, in the same order:
// runs of one letter count once; d becomes dd, m mm, y yyyy; the separator and any other
// character stand as they are.
std::string NormalizedShortDateFormat(std::string_view format, char separator);
void NormalizeShortDateFormat();
// A date in the process-wide short date format.
QString FormatShortDate(const QDate& date);
// The same text in UTF-8, appended to `out`, for writers of many dates.
void AppendShortDate(std::string& out, int year, int month, int day);
// The process-wide short date format in the notation of Qt's date boxes.
QString ShortDateDisplayFormat();
