#include "common/DecimalText.h"

#include "platform/db/Field.h"

#include <QLocale>
#include <QString>

char UserDecimalSeparator() {
    // Read once: the list asks for every cell, and the locale stays for the whole run.
    static const char separator = [] {
        const QString point = QLocale::system().decimalPoint();
        return point.size() == 1 && point.at(0).unicode() < 0x80 ? static_cast<char>(point.at(0).unicode()) : '.';
    }();
    return separator;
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
