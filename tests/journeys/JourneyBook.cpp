// The log book every journey starts from: ten dives, two trips, profiles and one album.
#include "graph/GraphDiveFixture.h"
#include "journeys/Journey.h"
#include "morvane/formats/AlbumFile.h"
#include "morvane/transfer/ExportLogs.h"
#include "platform/db/Table.h"

#include <QImage>

namespace journeys::book {

// Builds kDives rows whose dive number matches the id, with max depth 10 + id (dive 3 gets 13).
// Only dives 1 to 8 get a profile, and dive 8's is imperial with mode 2 while the rest are metric
// with mode 1.
std::vector<testsupport::DiveRow> Dives() {
    std::vector<testsupport::DiveRow> rows;
    for (int id = 1; id <= kDives; ++id) {
        testsupport::DiveRow d;
        d.id = id;
        d.diveNo = id;
        d.maxDepth = 10 + id;
        d.diver = "Diver " + std::to_string(id);
        if (id <= 8) {
            const bool imperial = id == 8;
            d.mode = imperial ? 2 : 1;
            d.profile = graphtest::profileText(imperial ? graphtest::Dive::Imperial : graphtest::Dive::Metric);
        }
        if (id == 3 || id == 4) d.travelId = kTripWithLogs;
        if (id == kErrorDive) d.attr = 0x0401;
        if (id == kSkinDive) {
            d.diveType = 1;
            // A skin dive gets dive number 0 in place of its id.
            d.diveNo = 0;
        }
        rows.push_back(d);
    }
    return rows;
}

// Maps log 1 to "Wall A" and log 2 to "Wall B"; the result is a letter only for ids 1 to 26.
std::string SiteOf(int logId) { return std::string("Wall ") + char('A' + logId - 1); }

void Make(const std::string& logDir) {
    const std::vector<testsupport::DiveRow> dives = Dives();
    testsupport::MakeTestBook(
        logDir, kDives,
        [&](db::TTable& logs, int n) {
            // n counts from 1, so row n is filled from dives[n - 1].
            const testsupport::DiveRow& d = dives[static_cast<size_t>(n - 1)];
            testsupport::FillDiveRow(logs, logDir, d);
            logs.FieldByName("Location").SetAsString("Palau");
            logs.FieldByName("Point").SetAsString(SiteOf(d.id));
        },
        kTrips);
    const std::string folder = DiveFolderPath(logDir, kAlbumDive);
    std::vector<album::AlbumEntry> items;
    for (int i = 1; i <= kAlbumItems; ++i) {
        // The folder path is used with no separator added, so it must already end in one.
        const std::string path = folder + "reef" + std::to_string(i) + ".jpg";
        QImage picture(64, 48, QImage::Format_RGB32);
        // The first picture is blue and the rest dark cyan, so item 1 can be told apart.
        picture.fill(i == 1 ? Qt::blue : Qt::darkCyan);
        picture.save(QString::fromStdString(path), "JPG");
        items.push_back({path, album::MakeAlbumItem(album::KindOwnFile, "reef " + std::to_string(i), "")});
    }
    album::WriteAlbum(folder, items);
}

// Makes a fresh book in otherBookDir and passes write an exporter over its open log and trip
// tables, aimed at target. Returns write's result; the tables close when this returns.
int ExportFromAnotherBook(const std::string& otherBookDir, const std::string& target,
                          const std::function<int(exchange::TExchangeExport&)>& write) {
    Make(otherBookDir);
    db::TTable logs(otherBookDir, "LogNx.db"), trips(otherBookDir, "DiaNx.db");
    logs.Open();
    trips.Open();
    exchange::TExchangeExport exp(logs, &trips, otherBookDir);
    exp.TargetFolder = target;
    return write(exp);
}

} // namespace journeys::book
