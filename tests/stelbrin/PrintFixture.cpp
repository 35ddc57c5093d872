/*
 * Sets up the print tests' shared state and writes the record folders they read. SetUp makes
 * printers look present, creates the common-data record with its work folder and publishes it in
 * the global _QuenCommonData. TearDown clears that global and the printer probe again. The writers
 * build a record's folder under the log folder and fill it with a profile text, an album index
 * with its sections, or JPEG pictures. scubaLog returns a fixed log whose fields vary only with
 * its id.
 */
#include "PrintFixture.h"

#include "platform/db/DateTime.h"
#include "platform/report/Printers.h"
#include "platform/sys/gui/Shell.h"

#include <QDir>
#include <filesystem>

namespace stelbrintest {

void PrintTest::SetUp() {
    shell::setUrlOpenerAvailable(true); // help can be shown: no notice
    report::SetPrinterProbe([] { return true; });
    data = std::make_unique<CommonData>(4, 1033);
    std::filesystem::create_directories(data->WorkFolder);
    _QuenCommonData = data.get();
}

void PrintTest::TearDown() {
    _QuenCommonData = nullptr;
    report::SetPrinterProbe({});
}

std::string PrintTest::recordFolder(int id, bool trip) const {
    char name[32];
    // Four-digit id and a suffix for trip or log: id 7 becomes "Qnnx0007.nxl", or "Qnnx0007.nxt"
    // for a trip.
    std::snprintf(name, sizeof name, trip ? "Qnnx%04d.nxt" : "Qnnx%04d.nxl", id);
    const std::string folder = data->LogFolder + "/" + name;
    std::filesystem::create_directories(folder);
    return folder;
}

void PrintTest::writeProfile(int id) const { testsupport::writeFile(recordFolder(id) + "/QUEN.LOG", "0,0\r\n"); }

void PrintTest::writeAlbum(int id, bool trip, int count, int pictures) const {
    const std::string folder = recordFolder(id, trip);
    std::string ini = "[List]\r\nCount=" + std::to_string(count) + "\r\n";
    std::string sections;
    // At most 60 entries are listed whatever Count says, and a negative count lists none.
    for (int i = 1; i <= std::min(count, 60); ++i) {
        const std::string path = folder + "/pic" + std::to_string(i) + ".jpg";
        if (i <= pictures) writeJpeg(path, 400, 300);
        ini += std::to_string(i) + "=" + path + "\r\n";
        sections += "[" + path + "]\r\nKind=1\r\nComment=Picture " + std::to_string(i) + "\r\n";
    }
    testsupport::writeFile(folder + "/quen.alb", ini + sections);
}

std::string PrintTest::writeJpeg(const std::string& path, int w, int h) const {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    EXPECT_TRUE(image.save(QString::fromStdString(path), "JPEG"));
    return path;
}

LogStruct PrintTest::scubaLog(int id) {
    LogStruct log;
    log.ID = id;
    log.Mode = 1;
    log.DiveNo = 100 + id;
    log.TodayNO = 1;
    log.Date = db::EncodeDate(2024, 5, 4);
    log.Diver = "Ana Diver";
    log.Location = "Palau";
    log.Point = "Blue Corner";
    log.MaxDepth = "28.4";
    log.Memo = "Sharks at the corner";
    return log;
}

} // namespace stelbrintest
