#pragma once
// The words of an error for the standard error box. The table layer speaks English only; an
// error of a kind the user meets in normal use (a table file gone from under the program) is
// worded from the catalogue in the program's language, with the table file in it.
#include <cstdint>
#include <exception>
#include <string>

// The box text of `e` for the language of a locale id; an error of no such kind keeps its own text.
std::string ErrorText(std::int32_t lcid, const std::exception& e);
