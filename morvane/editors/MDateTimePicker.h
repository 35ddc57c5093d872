#pragma once
// The date-time picker component: the platform's picker, with short dates shown with a
// four-digit year whenever the controls library is new enough (5.80 on). Here the controls are
// Qt's, which always can; the version test is kept so the rule stays one place.
#include "platform/db/DateTime.h"

#include <QDateTimeEdit>
#include <cstdint>

class TMDateTimePicker : public QDateTimeEdit {
    Q_OBJECT
public:
    // The first controls version with the four-digit short date (5.80).
    static constexpr std::uint32_t CenturyFormatVersion = 0x50050;

    explicit TMDateTimePicker(QWidget* owner = nullptr);

    // Applies the display style for a controls version (major in the high 16 bits, minor in the
    // low); by default the version of the controls this program runs on.
    void CreateParams(std::uint32_t controlsVersion = ControlsVersion());

    // The version a library reports through its "DllGetVersion" export: major * 65536 + minor;
    // 0 when it cannot be loaded, has no such export or reports failure.
    static std::uint32_t GetDllVersion(const char* dllName);
    // The version of the controls in use (Qt's).
    static std::uint32_t ControlsVersion();
    static bool UsesCenturyFormat(std::uint32_t version) { return version >= CenturyFormatVersion; }
    // A short date format with a two-digit year turned into one with four ("yyyy" kept).
    static QString CenturyShortDateFormat(const QString& shortFormat);

    // The shown value as the platform's date-time, and back.
    TDateTime DateTimeValue() const;
    void SetDateTimeValue(TDateTime value);
    // Tab leaves the picker, as it leaves the platform's; a separator goes on to the next part
    // (Qt's own keys: no window of the program uses this picker).
};
