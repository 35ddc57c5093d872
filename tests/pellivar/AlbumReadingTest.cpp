// The album reader and writer against the album functions, item by item: the same answers on
// albums as a user, an older installation or a damaged disk may leave them, the same files
// written, and one reading of the file for a whole album.
#include "PellivarFixture.h"
#include "pellivar/AlbumAccess.h"
#include "platform/sys/Codepage.h"
#include "platform/sys/IniTesting.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using testsupport::readFile;
using testsupport::writeFile;

namespace {

// An item as the caller sees it after a read, from a record filled with a pattern first, so
// that a record left alone and one cleared tell apart.
std::string itemText(int result, const AlbumItem& item) {
    // The hash covers the record's raw bytes, so bytes past a terminator or left over from the
    // 0x5a fill must also match. strnlen keeps an unterminated field inside its array.
    return std::to_string(result) + " kind=" + std::to_string(item.Kind) + " comment=" +
           std::string(item.Comment, strnlen(item.Comment, sizeof item.Comment)) + " image=" +
           std::string(item.ImageIndex, strnlen(item.ImageIndex, sizeof item.ImageIndex)) +
           " import=" + std::to_string(item.ImportFlag) + " delete=" + std::to_string(item.DeleteFlag) +
           " bytes=" + std::to_string(std::hash<std::string>()(std::string(reinterpret_cast<const char*>(&item),
                                                                             sizeof item)));
}

// The three callables let the same questions go either to the album functions or to an
// AlbumReader, so the two lists of answers can be compared line by line.
struct Reads {
    std::function<int(const char*, const char*, int)> Int;
    std::function<int(const char*, int, int, char*)> IndexData;
    std::function<int(const char*, AlbumItem*)> Data;
};

// Every question a reader of an album asks, with the answers in order: the list's numbers in
// each radix, the list entries at each place and buffer size, and the item of every entry and
// section name the file holds, in other letter cases too.
std::vector<std::string> answers(const Reads& r, const std::vector<std::string>& moreNames) {
    std::vector<std::string> out;
    // A null section and a null key take part in the grid, shown as '-', so both readers must
    // treat them alike.
    for (const char* section : {"List", "LIST", "nope", static_cast<const char*>(nullptr)})
        for (const char* key : {"Count", "count", "ImportCount", "Kind", "missing", static_cast<const char*>(nullptr)})
            for (int radix : {10, 8, 16, 2})
                out.push_back("int " + std::string(section ? section : "-") + "/" + (key ? key : "-") + "/" +
                              std::to_string(radix) + " " + std::to_string(r.Int(section, key, radix)));
    std::vector<std::string> names = moreNames;
    // Places from -1 to 12 take in places below 1 and past the last entry of every album here.
    // Each place is asked with buffers of 1024, 5, 1 and 0 bytes.
    for (int i = -1; i <= 12; ++i)
        for (int size : {1024, 5, 1, 0}) {
            char buf[1024];
            // The 'z' fill shows whether a call wrote into the buffer. With size 0 only the first
            // byte is recorded, since the text may then be an unterminated run of z.
            std::memset(buf, 'z', sizeof buf);
            const int result = r.IndexData("List", i, size, buf);
            const std::string text(buf, strnlen(buf, sizeof buf));
            out.push_back("idx " + std::to_string(i) + "/" + std::to_string(size) + " " + std::to_string(result) + " " +
                          (size > 0 ? text : std::string(1, buf[0])));
            // The full-size answers become section names, so the item of each entry the list gives
            // is read as well.
            if (size == 1024) names.push_back(text);
        }
    char buf[64];
    out.push_back("idx null " + std::to_string(r.IndexData(nullptr, 1, sizeof buf, buf)));
    // name is a copy, so upper-casing it for the second spelling leaves the names list untouched.
    for (std::string name : names)
        for (int spelling = 0; spelling < 2; ++spelling) {
            if (spelling == 1)
                for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            AlbumItem item;
            std::memset(&item, 0x5a, sizeof item);
            const int result = r.Data(name.c_str(), &item);
            out.push_back("data [" + name + "] " + itemText(result, item));
        }
    AlbumItem item;
    std::memset(&item, 0x5a, sizeof item);
    out.push_back("data null " + itemText(r.Data(nullptr, &item), item));
    // Even a null record pointer must give the same result from both readers.
    out.push_back("data no record " + std::to_string(r.Data("x", nullptr)));
    return out;
}

// The lambdas hold their own copy of the file name, so the c_str they pass stays valid after this
// function returns.
Reads functionsOn(const std::string& file) {
    return {[file](const char* s, const char* k, int radix) { return get_album_prof_int(0, s, k, radix, file.c_str()); },
            [file](const char* s, int i, int size, char* out) {
                return get_album_prof_idx_data(0, s, i, size, out, file.c_str());
            },
            [file](const char* s, AlbumItem* item) { return get_album_prof_data(0, s, item, file.c_str()); }};
}

// These lambdas hold r by reference, so the reader must outlive the returned Reads; each use below
// ends within one expression.
Reads readerOf(const pellivar::AlbumReader& r) {
    return {[&r](const char* s, const char* k, int radix) { return r.Int(s, k, radix); },
            [&r](const char* s, int i, int size, char* out) { return r.IndexData(s, i, size, out); },
            [&r](const char* s, AlbumItem* item) { return r.Data(s, item); }};
}

class AlbumReadingTest : public pellivartest::PellivarTest {
protected:
    void SetUp() override {
        configure();
        std::filesystem::create_directories(logFolder() + "/qnnx0012.nxl");
        album = logFolder() + "/qnnx0012.nxl/quen.alb";
    }
    std::string album;
};

// Each case writes its bytes as given and sets the desktop language for its code page. It then
// compares every answer of an AlbumReader built on the file against the album functions called one
// by one.
TEST_F(AlbumReadingTest, TheReaderAnswersAsTheFunctionsOnEveryAlbum) {
    const std::string longPath = "/" + std::string(1100, 'p');
    struct Case {
        const char* what;
        int codePage; // the desktop's code page the file is written in
        std::string text;
        std::vector<std::string> names; // section names to ask for besides the list's entries
    } cases[] = {
        {"missing keys", 1252,
         "[List]\r\nCount=4\r\n1=/p/a.jpg\r\n3=/p/c.jpg\r\n\r\n[/p/a.jpg]\r\nKind=2\r\n\r\n[/p/c.jpg]\r\n"
         "Comment=only a comment\r\n",
         {"/p/b.jpg"}},
        {"count larger than the items", 1252, "[List]\r\nCount=9\r\nImportCount=1\r\n1=x.jpg\r\n[x.jpg]\r\nKind=1\r\nImportFlag=1\r\n",
         {}},
        {"numbers of every shape", 1252,
         "[List]\r\nCount=0x1f\r\nImportCount=-3\r\n1=a\r\n2=b\r\n3=c\r\n4=d\r\n[a]\r\nKind=99999999999\r\nImportFlag=+7\r\n"
         "DeleteFlag=12abc\r\n[b]\r\nKind=\r\nImportFlag=UNDEF\r\nDeleteFlag= -2 \r\n[c]\r\nKind=0xg\r\n[d]\r\nKind=ff\r\n",
         {}},
        {"duplicates", 1252,
         "[List]\r\nCount=2\r\n1=/p/A.JPG\r\n1=/p/other.jpg\r\n2=/p/a.jpg\r\n[/p/a.jpg]\r\nKind\r\nKind=1\r\nKind=2\r\n"
         "Comment=first\r\n[/P/A.JPG]\r\nComment=second\r\nDeleteFlag=3\r\n[list]\r\n3=/late.jpg\r\nCount=5\r\n"
         "[/late.jpg]\r\nkind=1\r\nKIND=2\r\n",
         {}},
        {"blanks, line ends and stray text", 1252,
         "stray before the sections\n[ List ]\n Count = 3 \r\r\n1 = /p/dir// \t\n2=/p/UNDEF\n3=UNDEF\r\n[ /p/dir ]\r\n"
         "Comment=UNDEF\r\nImage Index=thumb01.jpg//\r\n[/p/dir//]\r\nKind=2\r\n[/p/UNDEF]\r\nComment= tabbed\t \r\n",
         {"/p/dir", " /p/dir ", "", "UNDEF"}},
        {"long values", 1252,
         "[List]\r\nCount=2\r\n1=" + longPath + "\r\n2=/p/short.jpg\r\n[/p/short.jpg]\r\nComment=" + std::string(40, 'c') +
             "\r\nImage Index=" + std::string(300, 'i') + "\r\n",
         {}},
        {"western code page", 1252,
         "[List]\r\nCount=2\r\n1=/p/caf\xe9.jpg\r\n2=/p/\xff\xfe.jpg\r\n[/p/CAF\xc9.JPG]\r\nComment=\xe9t\xe9 \xe0 la plage, "
         "tr\xe8s bien\r\n[/p/\xff\xfe.jpg]\r\nKind=1\r\n",
         {"/p/café.jpg", "/p/CAFÉ.JPG"}},
        {"double-byte code page", 932,
         sys::toAnsi("[List]\r\nCount=3\r\n1=/写真/ソ.jpg\r\n2=/p/表]\r\n3=/p/\xfd.jpg\r\n[/写真/ソ.jpg]\r\nKind=2\r\n"
                     "Comment=ああああああああああああああア\r\nImage Index=thumb01.jpg\r\n[/p/表]]\r\nKind=1\r\n",
                     932) + "[/p/\x83]\r\nKind=2\r\n",
         {"/写真/ソ.jpg", "/p/表]", "/p/表"}},
        {"empty file", 1252, "", {"a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases in 932 run on a Japanese desktop and the rest on an English one, for one pass of
        // the loop.
        testsupport::DesktopLanguage desktop(c.codePage == 932 ? testsupport::kJapanese : testsupport::kEnglish);
        writeFile(album, c.text);
        // The reader is built after the file is written, so it sees this case's bytes.
        const pellivar::AlbumReader reader(album.c_str());
        EXPECT_EQ(answers(readerOf(reader), c.names), answers(functionsOn(album), c.names));
    }

    // No file, a folder in its place, and no log folder for the album the name leaves out.
    std::filesystem::remove(album);
    {
        // With the file gone, both must agree on an album that does not exist.
        const pellivar::AlbumReader reader(album.c_str());
        EXPECT_EQ(answers(readerOf(reader), {"a"}), answers(functionsOn(album), {"a"}));
    }
    // A folder in the album's place is a path that cannot be read as a file.
    std::filesystem::create_directories(album);
    {
        const pellivar::AlbumReader reader(album.c_str());
        EXPECT_EQ(answers(readerOf(reader), {"a"}), answers(functionsOn(album), {"a"}));
    }
    // An album sits in the log folder for readers given an empty name or nullptr, compared with
    // the functions given an empty name. The second round also sets a top folder in the machine
    // settings.
    writeFile(logFolder() + "/quen.alb", "[List]\r\nCount=1\r\n1=d\r\n[d]\r\nKind=2\r\n");
    for (const char* machine : {"", "[Config]\r\nVersion=4\r\nNx Top Dir=/top/\r\n"}) {
        if (machine[0]) writeFile(machineIni(), machine);
        const pellivar::AlbumReader reader("");
        EXPECT_EQ(answers(readerOf(reader), {"d"}), answers(functionsOn(""), {"d"}));
        // nullptr for the reader must answer the way an empty name does for the functions.
        const pellivar::AlbumReader unnamed(nullptr);
        EXPECT_EQ(answers(readerOf(unnamed), {"d"}), answers(functionsOn(""), {"d"}));
    }
    // The machine settings from the loop's second round stay in place, and with them an empty name
    // gives -2004.
    EXPECT_EQ(get_album_prof_int(0, "List", "Count", 10, ""), -2004);
}

// One write of an album, through the functions and through the writer.
struct Write {
    // what picks the call; the other fields feed it as their comments say, and item is used only
    // for Data.
    enum { Int, IndexData, Data } what;
    std::string section;
    std::string key; // Int: the key; IndexData: the path
    int number = 0;  // Int: the value; IndexData: the place
    int radix = 10;
    AlbumItem item{};
    // When set, nullptr goes in place of section, so both paths are compared on a missing section.
    bool nullSection = false;
};

// snprintf cuts a comment or image name that does not fit and always terminates it, so a record
// with no terminator has to be made by hand.
AlbumItem item(int kind, const char* comment, const char* image, int importFlag = 0, int deleteFlag = 0) {
    AlbumItem i{};
    i.Kind = kind;
    std::snprintf(i.Comment, sizeof i.Comment, "%s", comment);
    std::snprintf(i.ImageIndex, sizeof i.ImageIndex, "%s", image);
    i.ImportFlag = importFlag;
    i.DeleteFlag = deleteFlag;
    return i;
}

TEST_F(AlbumReadingTest, TheWriterWritesAsTheFunctions) {
    AlbumItem tooLongImage = item(1, "full", "");
    // The image field is filled to its last byte with no terminator, a record that item() cannot
    // build.
    std::memset(tooLongImage.ImageIndex, 'x', sizeof tooLongImage.ImageIndex);
    const std::string longPath = "/" + std::string(260, 'p');
    const std::string existing =
        "; kept\r\n[List]\r\nCount=2\r\n1=/p/a.jpg\r\n2=/p/b.jpg\r\n[/p/a.jpg]\r\nKind=2\r\nComment=old\r\n"
        "[/P/B.JPG]\r\nKind=1\r\n[list]\r\nImportCount=1\r\n";
    struct Case {
        const char* what;
        std::string before; // the file's bytes; "-" for no file
        std::vector<Write> writes;
    } cases[] = {
        {"an export's album", "-",
         {{Write::IndexData, "List", "pic0001.jpg", 1}, {Write::Data, "pic0001.jpg", "", 0, 10, item(2, "Shark", "")},
          {Write::Int, "List", "Count", 1}, {Write::IndexData, "List", "mov0002.avi", 2},
          {Write::Data, "mov0002.avi", "", 0, 10, item(2, "Turtle", "mov0002.jpg")}, {Write::Int, "List", "Count", 2}}},
        {"an editor's album over an older one", existing,
         {{Write::IndexData, "List", "/p/b.jpg//", 1}, {Write::Data, "/p/b.jpg", "", 0, 10, item(2, "Ray\r\n", "thumb01.jpg\r\n")},
          {Write::IndexData, "List", "/p/c.jpg\r\n", 2}, {Write::Data, "/P/A.JPG", "", 0, 10, item(0, "UNDEF", "", 1, 0)},
          {Write::Int, "List", "Count", 2}, {Write::Int, "List", "ImportCount", 0}, {Write::Int, "LIST", "Mode", 255, 16},
          {Write::Int, "List", "Odd", 5, 1}}},
        {"writes that fail", existing,
         {{Write::IndexData, "List", longPath, 3}, {Write::Data, "/p/a.jpg", "", 0, 10, tooLongImage},
          {Write::Data, "x", "", 0, 10, item(1, "", ""), true}, {Write::Int, "List", "Count", 7, 37}}},
        {"writes that change nothing", "-",
         {{Write::Int, "List", "Count", 0}, {Write::Data, "a", "", 0, 10, item(0, "UNDEF", "UNDEF")}}},
        {"a double-byte album", sys::toAnsi("[List]\r\n1=/写真/ソ.jpg\r\n", 932),
         {{Write::Data, "/写真/ソ.jpg", "", 0, 10, item(2, "ａｂｃｄｅｆｇｈｉｊｋ", "thumb01.jpg")},
          {Write::IndexData, "List", "/p/表]", 2}, {Write::Data, "/p/表]", "", 0, 10, item(1, "表", "")}}},
    };
    // The functions and the writer each work on their own file, reset to the same starting bytes
    // for every case.
    const std::string viaFunctions = logFolder() + "/qnnx0012.nxl/functions.alb";
    const std::string viaWriter = logFolder() + "/qnnx0012.nxl/writer.alb";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::DesktopLanguage desktop(std::string(c.what) == "a double-byte album" ? testsupport::kJapanese
                                                                                          : testsupport::kEnglish);
        for (const std::string& f : {viaFunctions, viaWriter}) {
            std::filesystem::remove(f);
            if (c.before != "-") writeFile(f, c.before);
        }
        std::vector<std::string> functionResults, writerResults;
        // The writer is opened after the reset, so it starts from the case's before bytes.
        pellivar::AlbumWriter writer(viaWriter.c_str());
        for (const Write& w : c.writes) {
            const char* section = w.nullSection ? nullptr : w.section.c_str();
            // Both copies of the key are padded with NULs to 1100 bytes, giving IndexData a
            // writable buffer; their text after the call records any trimming done in place.
            std::string a = w.key, b = w.key;
            a.resize(1100, '\0');
            b.resize(1100, '\0');
            int r1 = 0, r2 = 0;
            switch (w.what) {
            case Write::Int:
                r1 = set_album_prof_int(0, section, w.key.c_str(), w.radix, w.number, viaFunctions.c_str());
                r2 = writer.Int(section, w.key.c_str(), w.radix, w.number);
                break;
            case Write::IndexData:
                r1 = set_album_prof_idx_data(0, section, w.number, a.data(), viaFunctions.c_str());
                r2 = writer.IndexData(section, w.number, b.data());
                break;
            case Write::Data:
                r1 = set_album_prof_data(0, section, &w.item, viaFunctions.c_str());
                r2 = writer.Data(section, &w.item);
                break;
            }
            // Each result is kept with the buffer's text, so trimming by the writer must match
            // trimming by the function.
            functionResults.push_back(std::to_string(r1) + " " + a.c_str());
            writerResults.push_back(std::to_string(r2) + " " + b.c_str());
        }
        EXPECT_EQ(writerResults, functionResults);
        // Only the save writes the writer's file. After it, the writer's file must match the
        // functions' file in bytes, or in being absent when nothing was written.
        EXPECT_EQ(writer.Save(), 1);
        EXPECT_EQ(std::filesystem::exists(viaWriter), std::filesystem::exists(viaFunctions));
        if (std::filesystem::exists(viaFunctions)) {
            EXPECT_EQ(readFile(viaWriter), readFile(viaFunctions));
        }
    }

    // A file that cannot be read is never written over; nothing is written before the save.
    std::filesystem::remove(viaWriter);
    // With a folder at the writer's path, the Int answer matches the function's, Save returns
    // -2009, and the folder is still there.
    std::filesystem::create_directories(viaWriter);
    pellivar::AlbumWriter blocked(viaWriter.c_str());
    EXPECT_EQ(blocked.Int("List", "Count", 10, 1), set_album_prof_int(0, "List", "Count", 10, 1, viaWriter.c_str()));
    EXPECT_EQ(blocked.Save(), -2009);
    EXPECT_TRUE(std::filesystem::is_directory(viaWriter));
    // Without Save, a write the writer accepts leaves no album on disk.
    pellivar::AlbumWriter pending(album.c_str());
    EXPECT_EQ(pending.Int("List", "Count", 10, 1), 1);
    EXPECT_FALSE(std::filesystem::exists(album));
    // With a top folder in the machine settings, an unnamed writer gives -2004 both on writing and
    // on saving.
    writeFile(machineIni(), "[Config]\r\nVersion=4\r\nNx Top Dir=" + top() + "\r\n");
    pellivar::AlbumWriter unconfigured("");
    EXPECT_EQ(unconfigured.Int("List", "Count", 10, 1), -2004);
    EXPECT_EQ(unconfigured.Save(), -2004);
}

TEST_F(AlbumReadingTest, AnAlbumOfManyItemsIsReadOnce) {
    // There are 800 entries, each item with Kind=2, so the kinds sum to 1600. The count is asked
    // again before every step of the loop.
    std::string text = "[List]\r\nCount=800\r\n";
    for (int i = 1; i <= 800; ++i) text += std::to_string(i) + "=/p/pic" + std::to_string(i) + ".jpg\r\n";
    for (int i = 1; i <= 800; ++i) text += "[/p/pic" + std::to_string(i) + ".jpg]\r\nKind=2\r\nComment=c\r\n";
    writeFile(album, text);
    // The watch counts loads of this album from here on; one reader over the whole album must load
    // it once.
    const sys::detail::IniLoadWatch loads(album);
    const pellivar::AlbumReader reader(album.c_str());
    int kinds = 0;
    for (int i = 1; i <= reader.Int("List", "Count", 10); ++i) {
        char path[1024];
        AlbumItem item;
        if (reader.IndexData("List", i, sizeof path, path) == 1 && reader.Data(path, &item) == 1) kinds += item.Kind;
    }
    EXPECT_EQ(kinds, 1600);
    EXPECT_EQ(loads.Loads(), 1);
}

} // namespace
