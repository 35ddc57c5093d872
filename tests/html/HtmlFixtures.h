/*
 * Builds the fixed dive-log and trip records the HTML tests compare against, and writes the graph
 * and album pictures that the form and the page writer look for on disk. makeLog and makeTrip set
 * only a few fields, and those depend on the id, so the expected page text can be worked out from
 * the id alone. writeBitmap and writeAlbum create any missing folders before writing. count and
 * imageSources read a generated page back. The writers report failure through gtest ASSERT macros,
 * which return from the helper only, so the calling test keeps running after a failed write.
 */
#pragma once
// Records and files the HTML tests share: logs and trips with plain values, graph bitmaps in
// a Work folder and albums in the record folders.
#include "common/OutputRecords.h"
#include "morvane/core/DiveFolder.h"
#include "morvane/formats/AlbumFile.h"
#include "platform/db/DateTime.h"

#include <QImage>
#include <QString>
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace htmltest {

// Every log has the date 2008-07-21, TodayNO 1 and Location "Loc", and the tests' expected
// headings rely on them; only the id-based fields differ. For example, id 3 gives DiveNo 103,
// Diver "Diver3", Point "Point3" and Memo "memo of 3".
inline _tagDIVELOGSTRUCT makeLog(int id) {
    _tagDIVELOGSTRUCT log;
    log.ID = id;
    log.Mode = 1;
    log.DiveNo = 100 + id;
    log.TodayNO = 1;
    log.Date = db::EncodeDate(2008, 7, 21);
    log.Diver = "Diver" + std::to_string(id);
    log.Point = "Point" + std::to_string(id);
    log.Location = "Loc";
    log.MaxDepth = "18.5";
    log.AveDepth = "10.2";
    log.Memo = "memo of " + std::to_string(id);
    return log;
}

// Only ID varies with id. The fixed start and end dates, 2008-07-20 and 2008-07-27, are what the
// form tests expect in the name travel-20080720-20080727.htm and in the trip title.
inline _tagTRAVELLOGSTRUCT makeTrip(int id) {
    _tagTRAVELLOGSTRUCT trip;
    trip.ID = id;
    trip.Title = "Trip";
    trip.Start = db::EncodeDate(2008, 7, 20);
    trip.End = db::EncodeDate(2008, 7, 27);
    // The trip-page test searches for this first user item name, Hotel, in the items table.
    trip.UArt1 = "Hotel";
    trip.UArtCont1 = "Sea View";
    trip.Memo = "line";
    return trip;
}

// A path ending in ".bmp" is saved as BMP and any other path as JPEG, so "Graph1.bmp" gives a BMP
// and "pic1.jpg" gives a JPEG of the same 24 by 12 solid colour.
inline void writeBitmap(const std::string& path, Qt::GlobalColor color = Qt::blue) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    QImage image(24, 12, QImage::Format_RGB32);
    image.fill(color);
    ASSERT_TRUE(image.save(QString::fromStdString(path), path.ends_with(".bmp") ? "BMP" : "JPG")) << path;
}

// An album of n JPEG pictures in the record's folder, comments "c1" ...
inline void writeAlbum(const std::string& logFolder, int id, bool trip, int n) {
    // The trip flag chooses which folder-name function builds the record's subfolder under the log
    // folder. The album file and its pictures both go there.
    const std::string folder = logFolder + "/" + (trip ? TripFolderName(id) : DiveFolderName(id));
    std::filesystem::create_directories(folder);
    std::vector<album::AlbumEntry> items;
    // Pictures are numbered from 1, so n = 2 writes pic1.jpg and pic2.jpg with comments c1 and c2.
    // An n of 0 or less leaves the list empty.
    for (int i = 1; i <= n; ++i) {
        const std::string picture = folder + "/pic" + std::to_string(i) + ".jpg";
        writeBitmap(picture, Qt::red);
        // Each entry pairs the picture's full path with an item of kind 1, the kind AlbumFileKind
        // gives JPEG and BMP files.
        items.push_back({picture, album::MakeAlbumItem(1, "c" + std::to_string(i), "")});
    }
    ASSERT_EQ(album::WriteAlbum(folder, items), 0);
}

// Counts matches that do not overlap, because the next search starts past the whole match:
// count("aaaa", "aa") is 2, not 3.
inline int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// The IMG SRC names of a page, in order.
inline std::vector<std::string> imageSources(const std::string& page) {
    std::vector<std::string> names;
    // The match is case-sensitive and needs double quotes, so BACKGROUND="..." on the body tag is
    // not collected. The only value returned is the first group, the file name.
    const std::regex src("SRC=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), src); it != std::sregex_iterator(); ++it)
        names.push_back((*it)[1]);
    return names;
}

} // namespace htmltest
