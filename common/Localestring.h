#pragma once
// The message catalogue: nearly every text the program shows, numbered 0 to 647, in English and
// Japanese. Texts are UTF-8 here; the Japanese ones all fit code page 932, so they survive the
// ANSI file boundary. Placeholders ("%s", "%d") stay in the texts for the caller to fill.
#include "common/MessageIds.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace catalogue {

inline constexpr int32_t kMessageCount = 648;
// The one locale id that selects Japanese; every other id, other Japanese variants included, reads English.
inline constexpr int32_t kJapaneseLcid = 1041;

// Each deliverable carries its own copy of the catalogue. Stelbrin's (the log-sheet print
// library) spells a few English labels differently, e.g. message 103 "Tank Material".
enum class Edition { Main, Stelbrin };

// The edition this copy was built as: Stelbrin's when compiled with MORVANE_CATALOGUE_STELBRIN
// (the morvane_common_stelbrin target), else the main program's.
Edition builtEdition();

// Texts this program shows beyond the numbered messages, in both languages like them. A "%s"
// or "%d" stays in the text for the caller to fill.
enum class Added : int32_t {
    CharacterCannotBeStored, // a typed character the code page cannot hold
    NoMoreTextFits,          // typing past a box's byte limit
    MovieTypeNotSupported,   // the movie screen's errors
    NoMoviePlayer,
    MovieCannotBePlayed,
    LogBookInUse,            // "%s": the log folder another running program holds
    AlbumItemsLeftOut,       // "%d": album items an export left out
    ReplaceFile,             // "%s": a file the user named that exists already
    PngFileFilter,           // the album's file dialog: PNG pictures
    AboutNote,               // the about box's line under the product name
    BackgroundColorChoice,   // the HTML dialog's background choices, as a screen reader says them
    BackgroundImageChoice,
    SettingsNotPutBack,      // "%s": the folder that keeps settings a failed take-over could not put back
    ExportIntoLogBook,       // an export target that is one of the log book's own folders
    ExportFilesLeft,         // "%s": the folder where a cut export's files could not all go
    ExportJournalNotOurs,    // "%s": an exchange folder whose ".ExpNx.run" is not an export's own
    LogFolderRefused,        // a log folder chosen that is one of the program's own folders or inside one
    DateIncomplete,          // a date box with a part left empty, at OK
    TableMissing,            // "%s": a table file that is not there (removed while the program ran)
    LogFolderInRecordFolder, // a log folder chosen that is a dive or trip folder of a log book or inside one
    FreeSpaceUnknown,        // "%s": a log folder whose disk's free space cannot be read before its backup
    LogFolderInAlbumScratch, // a log folder chosen that is a folder the album's clean-ups remove, or inside one
    LogBookNotOpened,        // "%s": a configured log folder the start refused, which holds a log book
    LogFolderNameNotStorable, // a log folder chosen whose name the machine settings cannot hold
    LogFolderPathTooLong,    // a log folder chosen whose path is longer than a start reads from the settings
    BackupTablesNotFound,    // "%s": a log folder whose tables the backup did not find
    LogBookFilesKept,        // "%s": the folders, one a line, keeping a log book's files a clean-up did not delete
    AlbumBesideLogBook,      // "%s": a folder holding a log book's files, which keeps an album from being changed
    OlderBackupKept,         // "%s": the files, a line each, that keep the older backup beside a newest one without logs or trips
    DateOutsideRange,        // "%s", "%s": the first and the last date a date box takes, at OK
    Count
};
inline constexpr int32_t kAddedCount = static_cast<int32_t>(Added::Count);

// The added text in the language of a locale id.
std::string_view text(int32_t lcid, Added id);

// True for ids 0 to 647. Ids compare unsigned, so a negative id is outside.
bool contains(int32_t id);

// The text of a message for a locale id; an empty text for an id outside the catalogue.
std::string_view text(Edition edition, int32_t lcid, int32_t id);
std::string_view text(int32_t lcid, int32_t id);

} // namespace catalogue

// The windows' reader of the catalogue: the language is fixed by the locale id it is made with.
class CLocaleString {
public:
    explicit CLocaleString(int32_t lcid) : Lcid(lcid) {}

    // The text of id in this locale's language; "0" for an id outside 0 to 647.
    std::string GetString(int32_t id) const;
    std::string GetString(catalogue::Added id) const;

    int32_t Lcid;
};

// Made by the main window with the user's locale id before it sets any caption, freed by it at
// the end; null before and after, and always null in the print libraries' copies.
extern CLocaleString* AppLocale;

#ifdef QT_CORE_LIB
#include "platform/sys/Locale.h"

#include <QString>

// The windows work in QString. Outside AppLocale's life the user's own locale is read, which is
// what AppLocale would hold.
inline QString LocaleText(int32_t id) {
    const CLocaleString fallback(sys::userLocaleId());
    const CLocaleString& locale = AppLocale ? *AppLocale : fallback;
    return QString::fromUtf8(locale.GetString(id));
}
inline QString LocaleText(catalogue::Added id) {
    const CLocaleString fallback(sys::userLocaleId());
    const CLocaleString& locale = AppLocale ? *AppLocale : fallback;
    return QString::fromUtf8(locale.GetString(id));
}
#endif
