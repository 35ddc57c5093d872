#pragma once
// The HTML page writer: one static page of up to eight logs or one trip in one of the LoGrAl
// layouts, with the pictures it shows copied beside it. Graph pictures come from the
// "Graph%d.bmp" / "GraphAll.bmp" files the main window renders into Work; album pictures from
// each record's "quen.alb". No widgets: the dialog fills an HTMLPageInput and shows the
// message of a failed write.
//
// The page is built in memory as UTF-8, every outside text escaped, then stored once in the
// ANSI code page with CR LF line ends; it is written aside and renamed, so a failed save never
// leaves half a page in place of an earlier one. Pictures never replace a file: each takes
// the next free number of its pattern in the page's folder.
#include "common/OutputRecords.h"
#include "morvane/graph/html/HTMLTable.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace html {

enum class Background { None, Color, Picture };

struct HTMLPageInput {
    int Layout = 0;                              // LoGrAl code, 0 = none
    int RecordKind = 0;                          // 0 logs, 1 one trip
    int RecordCount = 0;                         // records handed over
    const _tagDIVELOGSTRUCT* Logs = nullptr;     // RecordCount logs, when RecordKind is 0
    const _tagTRAVELLOGSTRUCT* Trip = nullptr;   // the trip, when RecordKind is 1
    std::string Title;                           // UTF-8
    Background BackgroundMode = Background::None;
    std::uint32_t BackColor = 0xFFFFFF;          // 0xRRGGBB
    std::string BackPicturePath;                 // empty: no picture chosen
    std::string WorkFolder;                      // the graph pictures' folder
    std::string LogFolder;                       // parent of the record folders
    std::string PreviewDir;                      // "Work/HTML": the preview page's folder
    HTMLLabels Labels;
    int CodePage = 1252;
};

enum class WriteResult { Written, NoLayout, FolderFailed, CreateFailed, WriteFailed };

// The catalogue message a failed write shows: 528, 529, 542; 0 when none is shown.
int MessageOf(WriteResult result);

// The default page title and the heading line of a record.
std::string MakeHeading(const _tagDIVELOGSTRUCT& log, int lcid);
std::string MakeHeading(const _tagTRAVELLOGSTRUCT& trip, int lcid);

// 1 for ".bmp", ".jpg", ".jpeg"; 2 for ".avi", ".mpg", ".mpeg" (any case); -35 otherwise.
int AlbumFileKind(std::string_view extension);

// Copies a picture into the folder under the first free name of the pattern (numbers 1 to
// 99999), its kind told by its content as the album tells it: a JPEG as it is, any other
// picture that can be read (a bitmap, a PNG) converted to JPEG with its transparent parts on
// white. True with the name only when that file was written; false when the source does not
// exist, is no picture that can be read (whatever its name), cannot be written, or every
// number is taken (the name is then not to be used).
bool CopyPicture(const std::string& source, const std::string& folder, const char* pattern, std::string& name);

// Saves a bitmap as a JPEG beside it (same name up to its last '.', then ".jpg"), replacing a
// file of that name. Returns the JPEG's path; empty when the path has no '.' or the picture
// could not be read or written.
std::string ConvertToJpeg(const std::string& bmpPath);

// The name of the preview page in the preview folder.
inline constexpr const char* kPreviewPageName = "LOG.HTM";

class THTMLWriter {
public:
    explicit THTMLWriter(const HTMLPageInput& input) : in_(input) {}

    // Writes the page to path (Save) or, for an empty path, "LOG.HTM" in a freshly emptied
    // preview folder (Preview).
    WriteResult WritePage(const std::string& path);
    // The page file of the last WritePage.
    const std::string& PagePath() const { return pagePath_; }

private:
    void WriteSinglePage();
    void WriteMultiPage();
    void WriteHead();
    void WriteTail();
    void WriteSeparator();
    void WriteTable(int index);
    void WriteGraph(int id);
    void WriteAlbum(int id);
    std::string esc(std::string_view text) const;

    const HTMLPageInput& in_;
    std::string page_;
    std::string folder_;
    std::string pagePath_;
};

} // namespace html
