/*
 * Builds one static HTML page for a set of dive logs or for one trip, and writes it in a single
 * replacement. Every picture the page shows is copied into the page's folder under a fresh
 * numbered name. WritePage chooses the folder, which is either the save path's folder or an
 * emptied preview folder, then clears the buffer and hands off to WriteSinglePage or
 * WriteMultiPage. Those two join head, separators, tables, album grids, graphs and tail in the
 * order the layout code asks for. WriteGraph and WriteAlbum both go through CopyPicture, so
 * folder_ must be set before either runs; page_ then goes through toAnsi and ToCrLf before it is
 * stored.
 */
#include "morvane/graph/html/HTMLWriter.h"

#include "common/LoGrAl.h"
#include "morvane/core/DiveFolder.h"
#include "morvane/core/Managedirunit.h"
#include "morvane/formats/AlbumFile.h"
#include "morvane/formats/AlbumImage.h"
#include "morvane/graph/html/HTMLText.h"
#include "platform/sys/Codepage.h"
#include "platform/sys/FileNames.h"
#include "platform/sys/FileHandle.h"
#include "platform/sys/RegularFile.h"
#include "platform/sys/ReplaceFile.h"
#include "platform/sys/gui/ImageFile.h"

#include <QDir>
#include <QBuffer>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <set>
#include <vector>

namespace html {

namespace {

namespace fs = std::filesystem;

// Highest number CopyPicture tries; with the five-digit album pattern the last name is
// log99999.jpg, so album names never grow past five digits.
constexpr int kMaxPictureNumber = 99999;
constexpr const char* kGeneratorName = "HALVORN QUENTARO GRAPH Nx";
// Album pictures and the background picture share this pattern, so they draw from one number
// sequence in the page folder; graphs count separately under their own pattern.
constexpr const char* kAlbumPattern = "log%05d.jpg";
constexpr const char* kGraphPattern = "Graph%d.jpg";
// Album cells per table row; it also sizes the buffer that holds a row's comments until the row is
// closed.
constexpr int kPicturesPerRow = 3;

QString qpath(const std::string& path) { return QString::fromStdString(path); }

// Lowercases byte by byte; the cast to unsigned char keeps bytes above 127 from reaching
// std::tolower as negative values, which it does not accept.
std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Returns the text from the last '.' on, dot included, or empty when there is no dot or the dot
// lies in a folder name: "a.b/c" gives "" and "a/c.JPG" gives ".JPG". Only '/' counts as a
// separator.
std::string extensionOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
    return path.substr(dot);
}

// An empty folder stays empty, so joining it with a name yields the bare name.
std::string withSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// The error_code overload makes a path that cannot be examined count as absent instead of
// throwing.
bool exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::path(path), ec);
}

// A record folder in the log folder, in the spelling it has on disk.
std::string recordFolder(const std::string& logFolder, int id, bool trip) {
    const std::string name = trip ? TripFolderName(id) : DiveFolderName(id);
    // When no entry matches in any letter case, the built path is returned anyway, even though
    // nothing exists there.
    if (auto found = sys::findNoCase(logFolder, name)) return *found;
    return withSlash(logFolder) + name;
}

} // namespace

// Written and NoLayout fall to the default and show no message.
int MessageOf(WriteResult result) {
    switch (result) {
    case WriteResult::FolderFailed: return 528;
    case WriteResult::CreateFailed: return 529;
    case WriteResult::WriteFailed: return 542;
    default: return 0;
    }
}

// Produces "<short date>(<weekday>) - <TodayNO> DiveNo.<DiveNo> - <Point>", with "[<Location>]"
// appended only when the location is non-empty. The text is returned unescaped; WriteMultiPage
// escapes it.
std::string MakeHeading(const _tagDIVELOGSTRUCT& log, int lcid) {
    std::string text = ShortDateText(log.Date) + "(" + WeekdayText(log.Date, lcid) + ") - " +
                       std::to_string(log.TodayNO) + " DiveNo." + std::to_string(log.DiveNo) + " - " + log.Point;
    if (!log.Location.empty()) text += "[" + log.Location + "]";
    return text;
}

// Produces the title followed by the start and end dates, each with its weekday in parentheses and
// joined by " - ".
std::string MakeHeading(const _tagTRAVELLOGSTRUCT& trip, int lcid) {
    return trip.Title + " " + ShortDateText(trip.Start) + "(" + WeekdayText(trip.Start, lcid) + ")" + " - " +
           ShortDateText(trip.End) + "(" + WeekdayText(trip.End, lcid) + ")";
}

// Compares a lowercased copy, so ".JPG" counts as kind 1; WriteAlbum uses kind 2 to show a
// thumbnail in place of a movie.
int AlbumFileKind(std::string_view extension) {
    const std::string ext = lower(extension);
    if (ext == ".bmp" || ext == ".jpg" || ext == ".jpeg") return 1;
    if (ext == ".avi" || ext == ".mpg" || ext == ".mpeg") return 2;
    return -35;
}

bool CopyPicture(const std::string& source, const std::string& folder, const char* pattern, std::string& name) {
    // An empty or absent source fails before the folder is scanned.
    if (source.empty() || !exists(source)) return false;
    // Windows names are one file in any letter case, so a taken number is taken in any case.
    std::set<std::string> taken;
    std::error_code ec;
    // A folder that cannot be listed leaves the iterator at its end, so no names count as taken.
    for (const auto& entry : fs::directory_iterator(fs::path(folder), ec)) taken.insert(lower(entry.path().filename().string()));
    char candidate[64];
    bool found = false;
    // Takes the first number whose name is free in any letter case: with log00001.jpg and
    // LOG00002.JPG present, the pattern gives log00003.jpg.
    for (int n = 1; n <= kMaxPictureNumber; ++n) {
        std::snprintf(candidate, sizeof candidate, pattern, n);
        if (!taken.count(lower(candidate))) {
            found = true;
            break;
        }
    }
    // The name is filled in even when every number is taken, but the false return tells the caller
    // not to use it.
    name = candidate;
    if (!found) return false;
    const std::string target = withSlash(folder) + name;
    // The name is a free one, so nothing is replaced; the file appears whole or not at all.
    // Only a name whose file was written is handed out: a page that named a file never written
    // would show the next picture, which takes the same free number, twice.
    if (exists(target)) return false;
    // What goes onto the page is what the album shows, told by the file's content, not its
    // name: a JPEG as it is, any other picture it can read (a bitmap, a PNG) as a JPEG with its
    // transparent parts on white, and a file that is no picture not at all.
    if (album::IsJpegFile(source)) {
        // A JPEG must decode before its bytes are copied unchanged, so a file that only looks like
        // a JPEG is not copied.
        if (album::ReadPicture(source).isNull()) return false;
        const sys::TUniqueFd in(sys::OpenRegularFile(source, false));
        // A descriptor that failed to open yields false, and no file is written.
        return in && sys::ReplaceFileFrom(target, in.get()) == sys::ReplaceStatus::Ok;
    }
    // Anything that is not a JPEG is decoded and flattened onto white; a null image means the file
    // is no readable picture.
    const QImage image = album::OnWhite(album::ReadPicture(source));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    // Any failure here, whether decoding, opening the buffer or encoding, returns false before
    // anything reaches the folder.
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "JPG")) return false;
    return sys::ReplaceFile(target, std::string_view(jpeg.constData(), static_cast<size_t>(jpeg.size()))) ==
           sys::ReplaceStatus::Ok;
}

// For example, "Work/Graph12.bmp" becomes "Work/Graph12.jpg" in the same folder.
std::string ConvertToJpeg(const std::string& bmpPath) {
    const size_t dot = bmpPath.find_last_of('.');
    if (dot == std::string::npos) return std::string();
    const std::string jpegPath = bmpPath.substr(0, dot) + ".jpg";
    // The file is read with sysgui::ReadImageFile and saved without the onto-white step
    // CopyPicture applies.
    const QImage image = sysgui::ReadImageFile(qpath(bmpPath));
    if (image.isNull()) return std::string();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "JPG")) return std::string();
    // An existing file of the JPEG's name is replaced.
    if (sys::ReplaceFile(jpegPath, std::string_view(jpeg.constData(), static_cast<size_t>(jpeg.size()))) !=
        sys::ReplaceStatus::Ok)
        return std::string();
    return jpegPath;
}

// Escapes text for the page's code page, the same one used for the bytes at storing time.
std::string THTMLWriter::esc(std::string_view text) const { return EscapeHtml(text, in_.CodePage); }

WriteResult THTMLWriter::WritePage(const std::string& path) {
    // Nothing is touched on disk when no layout is chosen.
    if (in_.Layout == LoGrAl::None) return WriteResult::NoLayout;
    if (!path.empty()) {
        pagePath_ = path;
        const size_t slash = path.find_last_of('/');
        // The folder is the path up to and including its last '/': "out/page.htm" gives "out/",
        // and a bare file name gives "./".
        folder_ = slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
    } else {
        // Preview: the old preview folder is cleared before it is checked and recreated.
        DeleteDirectory(in_.PreviewDir, true);
        std::error_code ec;
        // The preview folder is ours to empty; a link there would send the page elsewhere.
        if (in_.PreviewDir.empty() || fs::is_symlink(fs::path(in_.PreviewDir), ec) ||
            !QDir().mkpath(qpath(in_.PreviewDir)))
            return WriteResult::FolderFailed;
        folder_ = withSlash(in_.PreviewDir);
        pagePath_ = folder_ + kPreviewPageName;
    }

    // The page goes into a replacement that only takes the path's place when it is committed.
    sys::TFileReplacement file(pagePath_);
    if (!file.IsOpen()) return WriteResult::CreateFailed;

    // The buffer is cleared so that a second WritePage on the same writer starts from nothing.
    page_.clear();
    // Exactly one record uses the single layout; every other count, zero included, goes to the
    // multi-record builder.
    if (in_.RecordCount == 1) WriteSinglePage();
    else WriteMultiPage();

    // The UTF-8 text is first converted to the code page named in the META tag, then its line ends
    // become CR LF.
    file.Write(ToCrLf(sys::toAnsi(page_, in_.CodePage)));
    if (file.Commit() != sys::ReplaceStatus::Ok) return WriteResult::WriteFailed;
    return WriteResult::Written;
}

void THTMLWriter::WriteSinglePage() {
    const int code = in_.Layout;
    // A trip uses its own ID, logs use the first log's ID; 0 stands in when the pointer is null.
    const int id = in_.RecordKind == 1 ? (in_.Trip ? in_.Trip->ID : 0) : (in_.Logs ? in_.Logs[0].ID : 0);
    using namespace LoGrAl;
    WriteHead();
    // Sections come out in a fixed order: table, album for the codes with album before graph,
    // graph, then album for the codes with graph before album. Each code therefore gets its album
    // at most once.
    if (code == LoGrAl::LoGrAl || code == LoAlGr || code == LoGr || code == LoAl || code == Lo) {
        WriteSeparator();
        WriteTable(0);
    }
    if (code == LoAlGr || code == LoAl || code == AlGr || code == Al) {
        WriteSeparator();
        WriteAlbum(id);
    }
    // A trip has no graph pictures; WriteGraph finds none for it.
    if (code == LoGrAl::LoGrAl || code == LoAlGr || code == LoGr || code == GrAl || code == AlGr || code == Gr) {
        WriteSeparator();
        // For a trip the separator is still written, but the graph section stays empty.
        if (in_.RecordKind == 0) WriteGraph(id);
    }
    if (code == LoGrAl::LoGrAl || code == GrAl) {
        WriteSeparator();
        WriteAlbum(id);
    }
    WriteTail();
}

void THTMLWriter::WriteMultiPage() {
    using namespace LoGrAl;
    const int code = in_.Layout;
    WriteHead();
    // The loop runs only for logs; a trip in a multi layout gets just head, the combined graph for
    // the "2" codes, and tail.
    for (int i = 0; in_.RecordKind == 0 && in_.Logs && i < in_.RecordCount; ++i) {
        const _tagDIVELOGSTRUCT& log = in_.Logs[i];
        // The heading is built once per log; it goes above the table, or above the album or graph
        // when the layout starts with one of those.
        const std::string headingLine = "<U><B>" + esc(MakeHeading(log, in_.Labels.Lcid)) + "</B></U><BR>\n";
        // Every code numbered from MLoGrAl to MLo inclusive opens each log with its table.
        if (code >= MLoGrAl && code <= MLo) {
            WriteSeparator();
            page_ += headingLine;
            WriteSeparator();
            WriteTable(i);
        }
        if (code == MAlGr || code == MAlGr2 || code == MAl) {
            WriteSeparator();
            page_ += headingLine;
            WriteSeparator();
            WriteAlbum(log.ID);
        }
        if (code == MLoAlGr || code == MLoAlGr2 || code == MLoAl) {
            WriteSeparator();
            WriteAlbum(log.ID);
        }
        if (code == MGrAl || code == MGr) {
            WriteSeparator();
            page_ += headingLine;
            WriteSeparator();
            WriteGraph(log.ID);
        }
        // The graph follows the table or album for these codes; the "2" variants get no per-log
        // graph here.
        if (code == MLoGrAl || code == MLoAlGr || code == MLoGr || code == MAlGr) {
            WriteSeparator();
            WriteGraph(log.ID);
        }
        if (code == MLoGrAl || code == MGrAl) {
            WriteSeparator();
            WriteAlbum(log.ID);
        }
    }
    // The "2" variants show one combined graph after all logs; id -1 selects GraphAll.bmp.
    if (code == MLoAlGr2 || code == MLoGr2 || code == MAlGr2) {
        WriteSeparator();
        WriteGraph(-1);
    }
    WriteTail();
}

void THTMLWriter::WriteHead() {
    page_ += "<HTML>\n<HEAD>\n";
    // The charset named here must match the conversion WritePage applies when storing.
    page_ += "\t<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=" + CharsetName(in_.CodePage) + "\">\n";
    page_ += std::string("\t<META NAME=\"GENERATOR\" CONTENT=\"") + kGeneratorName + "\">\n";
    page_ += "\t<TITLE>" + esc(in_.Title) + "</TITLE>\n";
    page_ += "</HEAD>\n\n";
    if (in_.BackgroundMode == Background::Color) {
        char tag[64];
        // The colour is masked to 24 bits and printed as six hex digits, for example 0x00FF8000
        // gives "#ff8000".
        std::snprintf(tag, sizeof tag, "<BODY BGCOLOR=\"#%06x\">\n\n", static_cast<unsigned>(in_.BackColor & 0xFFFFFF));
        page_ += tag;
    } else if (in_.BackgroundMode == Background::Picture && !in_.BackPicturePath.empty()) {
        std::string name;
        // The background takes a number from the album sequence, so with an empty folder it
        // becomes log00001.jpg; if the copy fails, a plain BODY tag is written.
        if (CopyPicture(in_.BackPicturePath, folder_, kAlbumPattern, name))
            page_ += "<BODY BACKGROUND=\"" + esc(name) + "\">\n\n";
        else
            page_ += "<BODY>\n\n";
    }
    page_ += "<CENTER><H2>" + esc(in_.Title) + "</H2></CENTER>\n";
}

void THTMLWriter::WriteTail() { page_ += "\n</BODY>\n</HTML>\n"; }

void THTMLWriter::WriteSeparator() { page_ += "\n<BR><BR>\n\n"; }

void THTMLWriter::WriteTable(int index) {
    // The index matters only for logs; a trip always shows its single record.
    if (in_.RecordKind == 1) {
        if (in_.Trip) WriteTripTable(page_, *in_.Trip, in_.Labels, in_.CodePage);
    } else if (in_.Logs) {
        WriteLogTable(page_, in_.Logs[index], in_.Labels, in_.CodePage);
    }
}

void THTMLWriter::WriteGraph(int id) {
    // For example, id 12 gives "Graph12.bmp", and id -1 gives "GraphAll.bmp".
    const std::string bmpName = id < 0 ? std::string("GraphAll.bmp") : "Graph" + std::to_string(id) + ".bmp";
    // The lookup ignores letter case; when no such bitmap exists, the section is left empty.
    const auto source = sys::findNoCase(in_.WorkFolder, bmpName);
    if (!source) return;
    // The bitmap is converted to a JPEG beside it in the work folder, and that JPEG is then copied
    // into the page folder under the graph pattern.
    const std::string jpeg = ConvertToJpeg(*source);
    std::string name;
    if (jpeg.empty() || !CopyPicture(jpeg, folder_, kGraphPattern, name)) return;
    const std::string label = esc(in_.Labels.Label[1]);
    page_ += "<B>[" + label + "]</B><BR>\n";
    page_ += "\t<IMG SRC=\"" + esc(name) + "\" ALT=\"" + label + "\">\n\n";
}

void THTMLWriter::WriteAlbum(int id) {
    const bool trip = in_.RecordKind == 1;
    const std::string folder = recordFolder(in_.LogFolder, id, trip);
    std::vector<album::AlbumEntry> items;
    // An album that cannot be read or has no entries writes nothing, not even its label.
    const int count = album::ReadAlbum(album::AlbumFilePath(folder), items);
    if (count < 1 || items.empty()) return;

    page_ += "<B>[" + esc(in_.Labels.Label[2]) + "]</B><BR>\n";
    page_ += "<TABLE>\n";
    // Comments for the current row are held here and written as a second row beneath the pictures
    // once that row ends.
    std::string comments[kPicturesPerRow];
    auto commentRow = [&](int cells) {
        // The leading </TR> closes the row of pictures that the comment row follows.
        page_ += "\t</TR>\n\t<TR ALIGN=\"center\">\n";
        for (int k = 0; k < cells; ++k) page_ += "\t\t<TD>" + esc(comments[k]) + "</TD>\n";
        page_ += "\t</TR>\n";
    };
    const int n = static_cast<int>(items.size());
    for (int i = 0; i < n; ++i) {
        // Every third picture starts a new row, and the finished row's comments are written first.
        if (i % kPicturesPerRow == 0) {
            if (i != 0) commentRow(kPicturesPerRow);
            page_ += "\t<TR>\n";
        }
        const album::AlbumEntry& entry = items[static_cast<size_t>(i)];
        // Movies (kind 2) are shown through their thumbnail; everything else uses its own file.
        const std::string shown = AlbumFileKind(extensionOf(entry.Path)) == 2
                                      ? album::ThumbnailPath(folder, entry.Item)
                                      : entry.Path;
        // strnlen bounds the read to the array, so a comment filling the whole array is still
        // taken in full.
        const std::string comment(entry.Item.Comment, strnlen(entry.Item.Comment, sizeof entry.Item.Comment));
        std::string name;
        // A picture that is gone keeps its cell, so the grid and its comments stay in step.
        if (CopyPicture(shown, folder_, kAlbumPattern, name))
            page_ += "\t\t<TD><IMG SRC=\"" + esc(name) + "\" WIDTH=\"192\" ALT=\"" + esc(comment) + "\"></TD>\n";
        else
            page_ += "\t\t<TD></TD>\n";
        comments[i % kPicturesPerRow] = comment;
    }
    // Closes the last row with only as many comment cells as it has pictures: 7 pictures leave 7 %
    // 3 = 1 cell, and 6 leave a full row of 3.
    commentRow(n % kPicturesPerRow == 0 ? kPicturesPerRow : n % kPicturesPerRow);
    page_ += "</TABLE>\n\n";
}

} // namespace html
