/*
 * Lays out the album tests' files on disk. SetUp writes QUENTARO.INI, pointing the top folder at
 * the temporary program folder and the log folder at its Log, then creates Log and Work. Record
 * folders, flat-coloured JPEG and BMP pictures and album files are made as each test asks. Two
 * free helpers read back clip comments and JPEG sizes.
 */
#include "AlbumViewFixture.h"

#include "morvane/editors/Albunit.h"
#include "morvane/formats/AlbumThumb.h"

#include <QImage>
#include <QLineEdit>
#include <filesystem>

namespace albumview {

void AlbumFixture::SetUp() {
    // The INI is written first, with no extra lines; tests call SetConfig again to add some.
    SetConfig("");
    std::filesystem::create_directories(LogDir());
    std::filesystem::create_directories(folders.programDir() + "/Work");
}

void AlbumFixture::SetConfig(const std::string& extra) const {
    // extra goes last inside [Config], and callers end each of its lines with \r\n.
    testsupport::writeFile(folders.windowsDir() + "/QUENTARO.INI",
                           "[Config]\r\nVersion=4\r\nNx Top Dir=" + folders.programDir() + "\r\nNx Log Dir=" + LogDir() +
                               "\r\n" + extra);
}

std::string AlbumFixture::RecordFolder(int id) const {
    char name[32];
    // Zero-padded to four digits: id 12 gives Qnnx0012.nxl.
    std::snprintf(name, sizeof name, "Qnnx%04d.nxl", id);
    std::string folder = LogDir() + "/" + name;
    std::filesystem::create_directories(folder);
    return folder;
}

std::string AlbumFixture::Picture(const std::string& name, int width, int height, int shade) const {
    return PictureAt(Root() + "/" + name, width, height, shade);
}

std::string AlbumFixture::PictureAt(const std::string& path, int width, int height, int shade) const {
    album::Picture p;
    p.Width = width;
    p.Height = height;
    // Three bytes per pixel, each set to shade: 640x480 gives 921600 bytes of one grey.
    p.Rgb.assign(static_cast<size_t>(width) * height * 3, static_cast<unsigned char>(shade));
    std::string bytes, error;
    EXPECT_TRUE(album::EncodeJpeg(p, bytes, error)) << error;
    testsupport::writeFile(path, bytes);
    return path;
}

std::string AlbumFixture::Bitmap(const std::string& name, int width, int height) const {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(10, 120, 200));
    std::string path = Root() + "/" + name;
    // The format is forced to BMP, so a name with any extension still holds a bitmap.
    EXPECT_TRUE(image.save(QString::fromStdString(path), "BMP"));
    return path;
}

AlbumItem Item(int kind, const std::string& comment, const std::string& thumb, int importFlag) {
    return album::MakeAlbumItem(kind, comment, thumb, importFlag);
}

void WriteAlbumFile(const std::string& folder, const std::vector<album::AlbumEntry>& items) {
    // ASSERT in a void helper ends only this helper; the calling test carries on.
    ASSERT_EQ(album::WriteAlbum(folder, items), 0);
}

std::string Comments(const TAlbum& grid, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        if (i) out += ' ';
        out += grid.Clip(i).CommentEdit->text().toStdString();
    }
    return out;
}

QSize JpegSize(const std::string& path) {
    album::Picture p;
    std::string error;
    // An unreadable or missing file gives the null QSize, which equals QSize().
    if (!album::ReadJpegFile(path, p, error)) return QSize();
    return QSize(p.Width, p.Height);
}

} // namespace albumview
