#pragma once
// The table section ("Lo") of an HTML page: a log's five-row table of label : value lines
// followed by its memo, or a trip's table of eight user items followed by its memo.
#include "common/OutputRecords.h"

#include <array>
#include <string>

namespace html {

// Catalogue labels read when the dialog is built (numbered as the page writer uses them) and
// the user's unit texts of "USER.CNF" [Measure]. Texts are UTF-8.
struct HTMLLabels {
    static constexpr int kCount = 37;
    std::array<std::string, kCount> Label;
    std::string Consumption, Pressure, Capacity, Weight;
    int Lcid = 1033;

    // The catalogue text of a message in the labels' language.
    std::string Message(int id) const;

    // The 37 labels of the language; the units stay empty.
    static HTMLLabels FromCatalogue(int lcid);
    // The four unit texts from "USER.CNF" through the settings library (its defaults where a
    // key is missing).
    void LoadUnits();
};

// Appends the table section of a log or of a trip to a page under construction (UTF-8, LF
// line ends); every value is escaped for the code page.
void WriteLogTable(std::string& page, const _tagDIVELOGSTRUCT& log, const HTMLLabels& labels, int codePage);
void WriteTripTable(std::string& page, const _tagTRAVELLOGSTRUCT& trip, const HTMLLabels& labels, int codePage);

} // namespace html
