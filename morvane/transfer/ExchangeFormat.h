#pragma once
// The bytes of the exchange folder's data file "ExpNx.nxe" and of the CSV list: fixed-width
// 8-bit records in the ANSI code page, every field followed by one separator byte at a fixed
// position. A field is left-aligned, cut to its width and blank-padded; the file never holds
// a NUL. The reader never searches for commas: it blanks out the separator positions and
// reads every field up to its own end, so a comma inside a text is harmless.
//
// Separators inside values are never taken from process-wide state: exchange files always
// use '.', '/' and ':', the CSV list the user's separators, both passed in explicitly.
//
// Layouts:
//   log variant  n x LogExportRecord (977 bytes)
//   trip variant TripExportHeader (11, "NXTR,1   \r\n"), TripExportRecord (1073),
//                then the trip's count of TripLogExportRecord (1239 = 977 + folder name + CR LF)
#include "common/OutputRecords.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace db {
class TTable;
}

namespace exchange {

inline constexpr int kLogRecordSize = 977;
inline constexpr int kTripHeaderSize = 11;
inline constexpr int kTripRecordSize = 1073;
inline constexpr int kTripLogRecordSize = 1239;

inline constexpr const char* kDataFileName = "ExpNx.nxe";
inline constexpr const char* kCsvFileName = "ExpLogNx.csv";
inline constexpr const char* kTripMagic = "NXTR";
inline constexpr const char* kProfileFile = "Quen.log";
inline constexpr const char* kAlbumFile = "Quen.alb";

// Trip record geometry.
inline constexpr int kTripTitleOffset = 5;
inline constexpr int kTripTitleWidth = 40;
inline constexpr int kTripFolderOffset = 806;
inline constexpr int kTripLogCountOffset = 1067;
inline constexpr int kTripLogFolderOffset = 977;
inline constexpr int kFolderNameWidth = 260;
inline constexpr int kMemoWidth = 400;

// Decimal, date and time separators inside values.
struct TSeparators {
    char decimal = '.';
    char date = '/';
    char time = ':';
};
inline constexpr TSeparators kExchangeSeparators{};

// The user's separators, which only the CSV list uses: the date separator of the program's
// short date format and the decimal and time separators of the user's locale, unless a test
// (or a settings change) has set them here.
TSeparators UserSeparators();
void SetUserSeparators(std::optional<TSeparators> separators);

// "Qnnx%04d.nxl" / "Qnnx%04d.nxt": the record folders of the exchange folder, numbered by the
// record's running number in the file.
std::string LogFolderName(int number);
std::string TripFolderName(int number);

// Every CR LF of the memo becomes the byte pair FE FF, and back. Both work on code-page bytes.
std::string CrLfToMemoBreaks(std::string_view text);
std::string MemoBreaksToCrLf(std::string_view text);

// "yyyy/mm/dd" and "h:nn:ss" (hours without a leading zero) with the given separators.
std::string FormatDate(TDateTime value, char separator);
std::string FormatTime(TDateTime value, char separator);

// Copies `bytes` into record[offset, offset + width): cut at the width, NUL-filled after.
void PutField(std::span<char> record, int offset, int width, std::string_view bytes);
// Every NUL of the record becomes a blank.
void BlankNuls(std::span<char> record);

// Bytes 0-976 of a log record: every field, comma and line end (NULs still in unused field
// bytes; the caller blanks them). The first field is `number`, TravelID `travelNumber`;
// O2Percent is written for Nitrox dives only unless `o2Always` (trip variant).
void FormatLogRecord(const _tagDIVELOGSTRUCT& log, int number, int travelNumber, bool o2Always,
                     const TSeparators& separators, std::span<char> record);
// Bytes 0-805 of a trip record (ID, title, dates, articles, memo, their commas and CR LF).
void FormatTripRecord(const _tagTRAVELLOGSTRUCT& trip, const TSeparators& separators, std::span<char> record);
// The 11-byte header of a trip-variant file for `count` trips.
std::string TripHeader(int count);

// ---- Reading ----

// Leading and trailing blanks and control bytes removed.
std::string_view Trim(std::string_view text);
// The field's text up to its first NUL, trimmed.
std::string FieldText(std::string_view record, int offset, int width);
// NULs at every separator position and line end of a log record (bytes 0-976 of `record`).
void ClearLogSeparators(std::span<char> record);
void ClearTripSeparators(std::span<char> record);

// Strict number parsers of a trimmed field: all text must be a number that fits 32 bits.
bool ParseDecimal(std::string_view text, int& value);
bool ParseHex(std::string_view text, int& value);
// The digits up to the first non-digit (at most 9 of them); nullopt when there is none.
std::optional<int> LeadingNumber(std::string_view text);

// The text fixes an importer applies before a value is converted: date parts split by the
// first of '.', '/', '-' and time parts by '.' or ':' become the given separator; a decimal
// ',' counts where no '.' is present.
std::string FixDecimalSeparator(std::string_view text, char decimal = '.');
std::string FixDateSeparator(std::string_view text, char separator = '/');
std::string FixTimeSeparator(std::string_view text, char separator = ':');
// "yyyy/mm/dd" and "h:nn:ss" (or "h:nn") after the fixes; false for anything else.
bool ParseDate(std::string_view text, TDateTime& value);
bool ParseTime(std::string_view text, TDateTime& value);

// Sets the carried columns of the table's row being appended from a log record whose
// separator positions hold NULs: ID from the number field, TravelID = tripId. Throws
// (std::runtime_error or db::EDatabaseError) when a field does not parse.
void ReadLogRecordInto(std::string_view record, int tripId, db::TTable& table);
// The same for a trip record: ID = tripId.
void ReadTripRecordInto(std::string_view record, int tripId, db::TTable& table);

} // namespace exchange
