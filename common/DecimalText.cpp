#include "common/DecimalText.h"

#include "platform/db/Field.h"

#include <QLocale>
#include <QString>

namespace {

// The locale that reads numbers with the user's separator: the system's where its separator is
// taken, else C's, whose '.' is the fallback.
const QLocale& userNumberLocale() {
    static const QLocale locale = [] {
        QLocale l = UserDecimalSeparator() == '.' ? QLocale::c() : QLocale::system();
        l.setNumberOptions(QLocale::RejectGroupSeparator);
        return l;
    }();
    return locale;
}

} // namespace

char UserDecimalSeparator() {
    // Read once: the list asks for every cell, and the locale stays for the whole run.
    static const char separator = [] {
        const QString point = QLocale::system().decimalPoint();
        return point.size() == 1 && point.at(0).unicode() < 0x80 ? static_cast<char>(point.at(0).unicode()) : '.';
    }();
    return separator;
}

std::optional<double> UserNumberValue(std::string_view text) {
    const QString number = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed();
    bool ok = false;
    const double value = userNumberLocale().toDouble(number, &ok);
    if (!ok) return std::nullopt;
    return value;
}

std::string WithDecimalSeparator(std::string text, char separator) {
    for (char& c : text)
        if (c == '.') c = separator;
    return text;
}

std::string FieldDisplayText(const db::TField& field) {
    std::string text = field.AsString();
    if (field.DataType() != db::TFieldType::ftFloat) return text;
    return WithDecimalSeparator(std::move(text), UserDecimalSeparator());
}
