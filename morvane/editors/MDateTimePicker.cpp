/*
 * Shows dates and times in Qt's date-time edit, using the locale's short date format, widened to a
 * four-digit year when a given controls version reaches CenturyFormatVersion. A version packs the
 * major number in the high 16 bits and the minor in the low. ControlsVersion builds one from the
 * Qt version compiled in, and GetDllVersion asks a loaded library for one through its
 * "DllGetVersion" export. DateTimeValue and SetDateTimeValue convert between the widget's
 * QDateTime and the platform's TDateTime through the db encode and decode helpers.
 */
#include "morvane/editors/MDateTimePicker.h"

#include <QLocale>
#include <QRegularExpression>
#include <dlfcn.h>

namespace {

// The version record "DllGetVersion" fills: five 32-bit fields, the first its size.
struct DllVersionInfo {
    std::uint32_t cbSize, dwMajorVersion, dwMinorVersion, dwBuildNumber, dwPlatformID;
};
// The callee reads cbSize to know the record it was handed, so the layout must stay exactly five
// 32-bit fields.
static_assert(sizeof(DllVersionInfo) == 20);
using DllGetVersionProc = std::int32_t (*)(DllVersionInfo*);

} // namespace

TMDateTimePicker::TMDateTimePicker(QWidget* owner) : QDateTimeEdit(owner) {}

void TMDateTimePicker::CreateParams(std::uint32_t controlsVersion) {
    const QString shortFormat = QLocale().dateFormat(QLocale::ShortFormat);
    // For example, a version of 0x50050 or above turns a locale format of "d/M/yy" into
    // "d/M/yyyy"; a lower version keeps "d/M/yy".
    setDisplayFormat(UsesCenturyFormat(controlsVersion) ? CenturyShortDateFormat(shortFormat) : shortFormat);
}

std::uint32_t TMDateTimePicker::GetDllVersion(const char* dllName) {
    // A null or empty name returns 0 without reaching dlopen.
    if (!dllName || !*dllName) return 0;
    void* lib = ::dlopen(dllName, RTLD_LAZY | RTLD_LOCAL);
    if (!lib) return 0;
    std::uint32_t result = 0;
    if (void* sym = ::dlsym(lib, "DllGetVersion")) {
        DllVersionInfo info{};
        // The size is filled in before the call so the export can see which record layout it
        // writes into.
        info.cbSize = sizeof info;
        // A non-negative return counts as success. Each field is masked to 16 bits so the minor
        // cannot spill into the major: major 5 and minor 80 give (5 << 16) | 80 = 0x50050.
        if (reinterpret_cast<DllGetVersionProc>(sym)(&info) >= 0)
            result = ((info.dwMajorVersion & 0xFFFFu) << 16) | (info.dwMinorVersion & 0xFFFFu);
    }
    ::dlclose(lib);
    return result;
}

std::uint32_t TMDateTimePicker::ControlsVersion() {
    // For example, Qt 6.5 gives (6 << 16) | 5 = 0x60005.
    return (std::uint32_t(QT_VERSION_MAJOR) << 16) | std::uint32_t(QT_VERSION_MINOR);
}

QString TMDateTimePicker::CenturyShortDateFormat(const QString& shortFormat) {
    // Runs of 'y' of length 1 to 3 are two-digit years; four or more stay as they are.
    static const QRegularExpression shortYear("(?<!y)y{1,3}(?!y)");
    // "dd.MM.yy" becomes "dd.MM.yyyy". "yyyy" is left alone, because the lookbehind and lookahead
    // reject any match that touches another 'y'.
    QString out = shortFormat;
    out.replace(shortYear, "yyyy");
    return out;
}

TDateTime TMDateTimePicker::DateTimeValue() const {
    const QDateTime v = dateTime();
    // Both parts start at 0, so a part the helper does not set adds nothing to the sum.
    TDateTime date = 0, time = 0;
    db::TryEncodeDate(v.date().year(), v.date().month(), v.date().day(), date);
    db::TryEncodeTime(v.time().hour(), v.time().minute(), v.time().second(), v.time().msec(), time);
    return date + time;
}

void TMDateTimePicker::SetDateTimeValue(TDateTime value) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    // The date and the time of day are decoded from the same value and rebuilt into one QDateTime.
    db::DecodeDate(value, y, mo, d);
    db::DecodeTime(value, h, mi, s, ms);
    setDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms)));
}
