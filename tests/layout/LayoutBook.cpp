/*
 * Builds the layout tests' log book: fillLog writes one log record per id, the id choosing the
 * skin, imperial, typed or Nitrox variant, and MakeLayoutBook hands it and a trip record to
 * MakeTestBook. For each log it also makes the dive folder and writes a profile, except for the
 * typed log. Two albums of plain-colour JPEG pictures follow, one in the Nitrox dive's folder with
 * a movie when one can be made, one in the trip's folder without.
 */
#include "layout/LayoutBook.h"

#include "media/MovieMaker.h"
#include "morvane/core/DiveFolder.h"
#include "morvane/formats/AlbumFile.h"
#include "platform/db/DateTime.h"
#include "support/TempFolders.h"
#include "support/TestBook.h"

#include <QImage>
#include <filesystem>
#include <vector>

namespace layouttest {
namespace {

namespace fs = std::filesystem;

// A dive for the pictures: down to the bottom within five minutes, a slow rise, a stop at 5 m,
// up; the water a little colder every 5 minutes.
std::string profileText(bool imperial) {
    // One depth sample per index, 541 in all; nine water values.
    std::vector<int> depths, waters;
    for (int i = 0; i <= 540; ++i) {
        // The depth climbs 0.3 m per sample to 17.7 at sample 59, falls from 18.0 by 0.035 to
        // about 5.4 at 419, holds 5.0 from 420 to 499, then falls by 0.125 to 0.0 at 540.
        const double metres = i < 60 ? i * 0.3 : i < 420 ? 18.0 - (i - 60) * 0.035 : i < 500 ? 5.0 : 5.0 - (i - 500) * 0.125;
        // Metric depths are stored as tenths (18.0 m gives 180), imperial ones as whole feet by
        // truncation (18.0 m gives 59).
        const int value = imperial ? static_cast<int>(metres * 3.28) : static_cast<int>(metres * 10);
        // Clamped at 0 so no sample lies above the surface.
        depths.push_back(std::max(value, 0));
    }
    // Metric values fall by 3 from 262 to 238; imperial ones by one every third step, from 79 to
    // 77.
    for (int i = 0; i < 9; ++i) waters.push_back(imperial ? 79 - i / 3 : 262 - i * 3);
    return testsupport::MakeProfileText(imperial ? "F,2024,5,3,1,10,0,0,10,45,0,1,0,0,60,70,30,0,45,0,0,0,0,a1b2,60,7"
                                                 : "M,2024,5,1,1,10,0,0,10,45,0,1,0,0,184,215,100,0,45,0,0,0,0,a1b2,20,7",
                                        depths, waters);
}

// Writes a w x h picture of one colour as a JPEG at path, making the parent folders first.
void writePicture(const std::string& path, int w, int h, QColor colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    fs::create_directories(fs::path(path).parent_path());
    image.save(QString::fromStdString(path), "JPEG");
}

// The folder must end with '/', as file names are appended to it directly.
void writeAlbum(const std::string& folder, bool withMovie) {
    std::vector<album::AlbumEntry> items;
    const QColor colours[] = {QColor(20, 90, 160), QColor(200, 160, 60), QColor(40, 150, 90)};
    for (int i = 0; i < 3; ++i) {
        const std::string picture = folder + "pic" + std::to_string(i + 1) + ".jpg";
        // Thumbnails are named thumb01 to thumb03; the album entry keeps the picture's full path
        // but only the thumbnail's bare name.
        const std::string thumb = "thumb0" + std::to_string(i + 1) + ".jpg";
        writePicture(picture, 320, 240, colours[i]);
        writePicture(folder + thumb, 224, 168, colours[i]);
        // The first picture is captioned "Manta at the corner", the others "Reef"; the pictures
        // pass 1 to MakeAlbumItem and the movie 2.
        items.push_back({picture, album::MakeAlbumItem(1, i == 0 ? "Manta at the corner" : "Reef", thumb)});
    }
    if (withMovie) {
        const std::string movie = folder + "clip.avi";
        // The movie and its grey thumbnail thumb04.jpg are added only when MakeMovie succeeds, so
        // the album otherwise has three entries.
        if (MakeMovie(movie)) {
            writePicture(folder + "thumb04.jpg", 224, 168, QColor(90, 90, 90));
            items.push_back({movie, album::MakeAlbumItem(2, "Current", "thumb04.jpg")});
        }
    }
    album::WriteAlbum(folder, items);
}

// Fills the record for id: kSkinDive gets dive number 0, dive type 1 and a dive count in place of
// the stop, tank and pressure fields; kImperialScuba gets mode 2 and imperial numbers; kTypedLog
// gets WatchData 2; kNitroxScuba is linked to the trip and gets the Nitrox and altitude fields.
void fillLog(db::TTable& t, int id) {
    auto set = [&t](const char* name, const std::string& v) { t.FieldByName(name).SetAsString(v); };
    auto num = [&t](const char* name, double v) { t.FieldByName(name).SetAsFloat(v); };
    auto time = [&t](const char* name, int h, int m, int s) { t.FieldByName(name).SetAsDateTime(db::EncodeTime(h, m, s, 0)); };
    const bool skin = id == kSkinDive;
    const bool imperial = id == kImperialScuba;
    t.FieldByName("ID").SetAsInteger(id);
    t.FieldByName("WatchData").SetAsInteger(id == kTypedLog ? 2 : 1);
    t.FieldByName("Mode").SetAsInteger(imperial ? 2 : 1);
    t.FieldByName("TravelID").SetAsInteger(id == kNitroxScuba ? kTripId : 0);
    // Scuba dives are numbered 120 plus the id, e.g. 121 for id 1.
    t.FieldByName("DiveNo").SetAsInteger(skin ? 0 : 120 + id);
    t.FieldByName("DiveType").SetAsInteger(skin ? 1 : 0);
    // Each log's day of the month is its id.
    t.FieldByName("Date").SetAsDateTime(db::EncodeDate(2024, 5, id));
    t.FieldByName("TodayNO").SetAsInteger(id == kImperialScuba ? 2 : 1);
    set("Diver", "Ana Diver");
    set("Location", "Palau");
    set("Point", "Blue Corner");
    set("DiveServ", "Reef Divers");
    set("Guide", "Ken");
    set("Buddy", "Mia");
    time("RestTime", 1, 25, 0);
    time("EntryTime", 10, 5, 0);
    time("SurfTime", 10, 50, 0);
    // A dive time of 45 minutes matches entry at 10:05 and surfacing at 10:50.
    time("DiveTime", 0, 45, 0);
    num("AveDepth", imperial ? 39 : 12.4);
    num("MaxDepth", imperial ? 60 : 18.4);
    if (!skin) {
        num("StopDepth", imperial ? 15 : 5);
        t.FieldByName("StopTime").SetAsString("3");
        num("TankCapa", imperial ? 80 : 12);
        num("StartPres", imperial ? 3000 : 200);
        num("EndPres", imperial ? 700 : 50);
        num("Consum", imperial ? 0.6 : 16.7);
    } else {
        t.FieldByName("DiveCount").SetAsInteger(14);
    }
    set("Weather", "Sunny");
    num("Temp", imperial ? 86 : 30);
    num("AveWater", imperial ? 79 : 26.2);
    num("MinWater", imperial ? 77 : 25.8);
    num("ClarityH", imperial ? 65 : 20);
    num("ClarityV", imperial ? 50 : 15);
    set("Style1", "Boat");
    set("Style2", "Ocean");
    set("SeaCond", "Calm");
    set("Suit", "Wet 5mm");
    set("Inner", "Rash guard");
    num("Weight", imperial ? 12 : 4);
    set("TankMat", "Aluminium");
    set("Material", "Camera");
    set("UArt1", "Camera");
    set("UArtCont1", "Compact");
    set("UArt2", "Light");
    set("UArtCont2", "Torch");
    set("Memo", "Strong current at the corner.\r\nMantas and a school of barracuda.");
    t.FieldByName("Attr").SetAsInteger(id == kNitroxScuba ? 0x181F : 0);
    if (id == kNitroxScuba) {
        t.FieldByName("Decompression").SetAsDateTime(db::EncodeTime(0, 3, 0, 0));
        t.FieldByName("O2Percent").SetAsInteger(32);
        num("O2ATA", 1.4);
        t.FieldByName("Nx").SetAsInteger(1);
        t.FieldByName("HighlandDive").SetAsInteger(1);
        t.FieldByName("Alt").SetAsInteger(1200);
    }
}

} // namespace

bool MakeMovie(const std::string& path) { return testsupport::MakeTestMovie(path, 12, 6, 64, 48); }

void MakeLayoutBook(const std::string& logDir) {
    // Run by MakeTestBook for each log: fills the record, makes its folder and, except for the
    // typed log, writes its profile as Quen.log, in imperial units only for kImperialScuba.
    const auto log = [&logDir](db::TTable& t, int id) {
        fillLog(t, id);
        const std::string folder = DiveFolderPath(logDir, id);
        fs::create_directories(folder);
        if (id != kTypedLog) testsupport::writeFile(folder + "Quen.log", profileText(id == kImperialScuba));
    };
    const auto trip = [](db::TTable& t, int) {
        t.FieldByName("ID").SetAsInteger(kTripId);
        t.FieldByName("Title").SetAsString("Palau spring trip");
        t.FieldByName("Start").SetAsDateTime(db::EncodeDate(2024, 5, 1));
        t.FieldByName("End").SetAsDateTime(db::EncodeDate(2024, 5, 6));
        t.FieldByName("UArt1").SetAsString("Hotel");
        t.FieldByName("UArtCont1").SetAsString("Sea Breeze");
        t.FieldByName("Memo").SetAsString("Five days on the reef.");
    };
    // Ids 5 to kLastMoreDive match none of fillLog's special cases, so they come out as plain
    // metric scuba dives with profiles.
    testsupport::MakeTestBook(logDir, kLastMoreDive, log, 1, trip);
    writeAlbum(DiveFolderPath(logDir, kNitroxScuba), true);
    // TripFolderName's result is joined to logDir and closed with '/' as writeAlbum needs.
    writeAlbum(logDir + TripFolderName(kTripId) + "/", false);
}

} // namespace layouttest
