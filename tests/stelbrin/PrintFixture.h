#pragma once
// A log book for the print tests: temporary folders, a common-data record on them (on a desktop
// that opens help pages, so no notice box), a default printer, and helpers that write record folders, album
// files and pictures.
#include "common/OutputRecords.h"
#include "common/Qncommon.h"
#include "support/BoxScript.h"
#include "support/TempFolders.h"

#include <QImage>
#include <QString>
#include <memory>
#include <string>
#include <vector>

namespace stelbrintest {

class PrintTest : public testsupport::TempFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string logFolder() const { return data->LogFolder; }
    std::string recordFolder(int id, bool trip = false) const;
    // A profile text "QUEN.LOG" in the log's folder.
    void writeProfile(int id) const;
    // An album of `count` pictures: the first `pictures` entries name real JPEG files
    // (kind 1), the rest missing ones. Count is written as given.
    void writeAlbum(int id, bool trip, int count, int pictures = 0) const;
    std::string writeJpeg(const std::string& path, int w, int h) const;

    static LogStruct scubaLog(int id);

    std::unique_ptr<CommonData> data;
    testsupport::BoxScript script;
};

} // namespace stelbrintest
