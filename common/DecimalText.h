#pragma once
// Numbers shown to the user (the log list, the panels, the records handed to printing and to the
// HTML pages) carry the user's decimal separator, as the platform's float-to-text form did; files
// keep the separators their formats fix. The table layer's text of a float always has '.'.
#include <optional>
#include <string>
#include <string_view>

namespace db {
class TField;
}

// The decimal separator of the user's number settings (LC_NUMERIC, else LANG), read once; '.'
// when that is not one ASCII character, as the 8-bit files and controls need one.
char UserDecimalSeparator();
// A number as the user reads it ("12,5" with a decimal comma), read with the user's number
// settings: blanks around it are ignored and a group separator is refused, as a shown number
// never has one. Reads back what WithDecimalSeparator(text, UserDecimalSeparator()) wrote;
// nullopt for a text that is no such number.
std::optional<double> UserNumberValue(std::string_view text);
// A number text in the table layer's form ("12.5") with the given separator ("12,5").
std::string WithDecimalSeparator(std::string text, char separator);
// A field's text as the user reads it: a float field's with the user's separator, any other
// field's as the table layer gives it.
std::string FieldDisplayText(const db::TField& field);
