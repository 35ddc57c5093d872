#pragma once
// The trip editor's core: the trip record, its title check, the lowest free trip ID, loading
// and storing one trip by its ID in one transaction, and the trip item lists of "TRDIARY.LST".
// No widgets; TTravelEditForm moves data between these and its controls.
#include "platform/db/DateTime.h"

#include <string>
#include <vector>

namespace db {
class TTable;
}
namespace album {
class TAlbumStage;
}

namespace travel {

inline constexpr int TitleLength = 40;
inline constexpr int ItemLength = 20;
inline constexpr int MemoLength = 400;
inline constexpr int ItemCount = 8;
inline constexpr const char* ItemListFileName = "TRDIARY.LST";

struct TTravelRecord {
    std::string Title;
    TDateTime Start = 0, End = 0;
    std::string UArt[ItemCount], UArtCont[ItemCount];
    std::string Memo;
    // The memo could not be read (Memo is then empty); storing leaves the stored memo as it is,
    // until the user types one.
    bool MemoUnreadable = false;
};

enum class TitleCheck { Ok, Empty, Taken };
// An empty title (no characters at all) is refused, and a title that another trip holds,
// compared in upper case as it will be stored (cut to TitleLength code-page bytes); the trip
// being edited (editedId > 0) is skipped.
TitleCheck CheckTitle(db::TTable& trips, const std::string& title, int editedId);

// The lowest ID from 1 upward that no trip row uses; 0 when all 9999 are taken.
int NextFreeTripId(db::TTable& trips);

// The text a column of `length` code-page bytes keeps of a text.
std::string StoredText(const std::string& text, int length);

// The trip of an ID; false when there is no such row. A memo that cannot be read is given
// empty, with MemoUnreadable set.
bool LoadTrip(db::TTable& trips, int id, TTravelRecord& out);

// Writes a trip in one transaction: a new row under NextFreeTripId (id 0) or the row of an ID
// (1..9999), whose memo stays as stored when the record's memo is marked unreadable. Only after the transaction committed is the album stage committed into the trip's
// folder, so a failed store never replaces the folder of a trip that was not written. Returns
// the trip's ID, or 0 when nothing was stored (the transaction rolled back).
int StoreTrip(db::TTable& trips, int id, const TTravelRecord& record, album::TAlbumStage* stage);

// The item names of "TRDIARY.LST" in the user-configuration folder (the part of each line
// before its last comma); empty when the file is missing or unreadable.
std::vector<std::string> ReadTripItems(const std::string& uconfDir);
// The entries of an item (by its row in the list, matched without regard to case): the lines
// of its content file without the header line. The content file must be a bare name in the
// same folder; false (and no entries) when the item, the list or the content file is missing.
bool ReadTripEntries(const std::string& uconfDir, const std::string& item, std::vector<std::string>& out);

} // namespace travel
