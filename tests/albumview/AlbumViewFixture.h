#pragma once
// Folders, pictures and album files for the album window tests: a log folder configured in
// "QUENTARO.INI", record folders in it, JPEG and BMP pictures made on the spot.
#include "morvane/formats/AlbumFile.h"
#include "tests/support/BoxScript.h"
#include "tests/support/TempFolders.h"

#include <QSize>
#include <string>
#include <vector>

class TAlbum;

namespace albumview {

class AlbumFixture : public testsupport::TempFolderTest {
protected:
    void SetUp() override;
    std::string Root() const { return folders.root(); }
    std::string LogDir() const { return folders.programDir() + "/Log"; }
    // "Qnnx%04d.nxl" in the log folder, created.
    std::string RecordFolder(int id) const;
    // Writes a flat-coloured picture under the root and returns its path.
    std::string Picture(const std::string& name, int width, int height, int shade = 90) const;
    // The same at a full path.
    std::string PictureAt(const std::string& path, int width, int height, int shade = 90) const;
    std::string Bitmap(const std::string& name, int width, int height) const;
    // Rewrites "QUENTARO.INI" with extra [Config] lines.
    void SetConfig(const std::string& extraConfigLines) const;
};

AlbumItem Item(int kind, const std::string& comment, const std::string& thumb, int importFlag = 0);
void WriteAlbumFile(const std::string& folder, const std::vector<album::AlbumEntry>& items);
// The comments of the first n clips joined by blanks.
std::string Comments(const TAlbum& grid, int n);
// The size of a JPEG file; empty when it cannot be read.
QSize JpegSize(const std::string& path);

} // namespace albumview
