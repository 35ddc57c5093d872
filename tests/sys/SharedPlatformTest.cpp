// The program and every library it links or loads by name share one platform: a code page or a
// full disk set through the platform's seams in the program reaches each library's own texts and
// file writes. The libraries are bound as the program binds them.
#include "common/Qncommon.h"
#include "davrelle/Davrelle.h"
#include "ostrane/Ostrane.h"
#include "pellivar/Pellivar.h"
#include "platform/report/Printers.h"
#include "platform/sys/Codepage.h"
#include "platform/sys/DelayLoad.h"
#include "platform/sys/ReplaceFile.h"
#include "platform/sys/gui/Shell.h"
#include "rvx/Rvx.h"
#include "stelbrin/Stelbrin.h"
#include "support/BoxScript.h"
#include "support/TempFolders.h"

#include <QImage>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <gtest/gtest.h>

namespace {

using testsupport::readFile;

// One loader per library name, made on first request and kept in a static map for the whole run,
// so each later call reuses it; the unique_ptr keeps the returned reference valid as the map
// grows.
sys::DelayLoad& library(const char* name) {
    static std::map<std::string, std::unique_ptr<sys::DelayLoad>> loaded;
    auto& lib = loaded[name];
    if (!lib) lib = std::make_unique<sys::DelayLoad>(name);
    return *lib;
}

const std::string kHiragana = "\xE3\x81\x82"; // "あ"

class SharedPlatformTest : public testsupport::TempFolderTest {
protected:
    void SetUp() override {
        shell::setUrlOpenerAvailable(true); // help can be shown: no notice box
        report::SetPrinterStateProbe([] { return report::TPrinterState::None; }); // a PDF file is the printer
        // The work folder is created here because the Stelbrin writer places its bitmap in it
        // before printing.
        data = std::make_unique<CommonData>(4, 1033);
        std::filesystem::create_directories(data->WorkFolder);
        out = folders.makeDir("out");
    }
    void TearDown() override {
        // Every seam is put back to its default, so later tests see neither the code page nor the
        // full-disk predicates of this one.
        sys::setAnsiCodePage(0);
        sys::setDiskFullForTests({});
        sys::setDiskFullUnderForTests({});
        report::SetPrinterStateProbe({});
        shell::setUrlOpenerAvailable(std::nullopt);
    }

    std::unique_ptr<CommonData> data;
    std::string out;
    testsupport::BoxScript script;
};

TEST_F(SharedPlatformTest, TheProgramsCodePageIsTheLibrariesCodePage) {
    // Bound once before the loop and called under both code pages, so the library's output can
    // only change if it reads the code page at call time.
    auto* save = library("libOstrane.so").proc<SaveLineDataFn>("SaveLineData");
    const std::vector<std::string> lines{kHiragana};
    const std::string file = out + "/lines.txt";
    struct Case {
        int codePage;
        bool leadByte;
        std::string written;
    };
    // Under 1252 the character has no mapping and is written as "?"; both cases end the line with
    // CRLF.
    for (const Case& c : {Case{932, true, "\x82\xA0\r\n"}, Case{1252, false, "?\r\n"}}) {
        SCOPED_TRACE(c.codePage);
        sys::setAnsiCodePage(c.codePage);
        // The program's own check: the first byte of the converted text is, or is not, a lead byte
        // in the set code page.
        EXPECT_EQ(sys::isLeadByte(static_cast<unsigned char>(sys::toAnsi(kHiragana)[0])), c.leadByte); // the program
        EXPECT_EQ(str_multibyte(kHiragana.c_str()), c.leadByte ? 1 : 0);                               // Pellivar
        ASSERT_EQ(save(file.c_str(), 0, &lines), 0);                                                    // Ostrane
        EXPECT_EQ(readFile(file), c.written);
    }
}

// One file write of each library, into `folder`; true when the file was written.
struct Writer {
    const char* library;
    std::function<bool(CommonData&, testsupport::BoxScript&, const std::string& folder)> write;
    bool boxes; // a failure is reported in a box
};

// Built once on first use; each entry writes one file into the folder given and reports success.
const std::vector<Writer>& writers() {
    static const std::vector<Writer> all = {
        {"the program",
         [](CommonData&, testsupport::BoxScript&, const std::string& folder) {
             return sys::ReplaceFile(folder + "/program.txt", "text") == sys::ReplaceStatus::Ok;
         },
         false},
        {"libPellivar.so",
         [](CommonData&, testsupport::BoxScript&, const std::string& folder) {
             char value[] = "1";
             return set_prof_string("Section", "Key", value, (folder + "/settings.ini").c_str()) != 0;
         },
         false},
        {"libOstrane.so",
         [](CommonData&, testsupport::BoxScript&, const std::string& folder) {
             const std::vector<std::string> lines{"line"};
             return library("libOstrane.so").proc<SaveLineDataFn>("SaveLineData")((folder + "/lines.txt").c_str(), 0,
                                                                                 &lines) == 0;
         },
         false},
        {"libRvx.so",
         [](CommonData&, testsupport::BoxScript&, const std::string& folder) {
             const RvxHeader header{{'R', 'V', 'X', 0}, 8, 8, 8};
             const unsigned char pixels[8] = {0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0};
             return library("libRvx.so").proc<decltype(gp_rvx2bmp)>("gp_rvx2bmp")((folder + "/picture.bmp").c_str(),
                                                                                 &header, pixels) == 0;
         },
         false},
        {"libStelbrin.so",
         [](CommonData& data, testsupport::BoxScript& script, const std::string& folder) {
             // A bitmap is saved into the work folder before the graph print is called.
             QImage(40, 30, QImage::Format_RGB32).save(QString::fromStdString(data.WorkFolder + "/GraphBmp.bmp"), "BMP");
             const QString pdf = QString::fromStdString(folder + "/graph.pdf");
             script.expectFile(pdf);
             // Success needs both a true return and the PDF really present in the folder.
             const bool written = library("libStelbrin.so").proc<GraphPrintFunc>("_GraphPrint")(&data, nullptr);
             return written && std::filesystem::exists(pdf.toStdString());
         },
         true},
        {"libDavrelle.so",
         [](CommonData& data, testsupport::BoxScript& script, const std::string& folder) {
             LogStruct log;
             log.ID = 1;
             log.DiveNo = 1;
             log.Location = "Reef";
             const QString pdf = QString::fromStdString(folder + "/list.pdf");
             script.expectFile(pdf).expectDialog([](QDialog&) { return 1; }); // the progress box
             const bool written =
                 library("libDavrelle.so").proc<LinePrinterFn>("_LinePrinter")({log}, 1, &data, nullptr);
             return written && std::filesystem::exists(pdf.toStdString());
         },
         true},
    };
    return all;
}

// For each writer, a write into a free folder succeeds, while writes into the folder matched by
// the predicate and into the folder named as full both fail and leave that folder empty.
TEST_F(SharedPlatformTest, AFullDiskSetInTheProgramFailsEveryLibrarysWrites) {
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.library);
        const std::string free = folders.makeDir(std::string("free ") + w.library);
        const std::string full = folders.makeDir(std::string("full ") + w.library);
        const std::string under = folders.makeDir(std::string("under ") + w.library);
        // rfind at position 0 is a prefix test: a target "full X/a.txt" matches, while a sibling
        // named "full Xy" does not, thanks to the trailing slash.
        sys::setDiskFullForTests([full](const std::string& target) { return target.rfind(full + "/", 0) == 0; });
        sys::setDiskFullUnderForTests(under);

        EXPECT_TRUE(w.write(*data, script, free));
        for (const std::string& folder : {full, under}) {
            // Writers that report in a box must show this message; it is queued before each
            // failing write.
            if (w.boxes) script.expect("File creation failed");
            EXPECT_FALSE(w.write(*data, script, folder)) << folder;
            EXPECT_TRUE(std::filesystem::is_empty(folder)) << folder; // nothing half-written, no scratch file
        }
        // Cleared at the end of each writer so the next writer's free folder is not caught by this
        // writer's folders.
        sys::setDiskFullForTests({});
        sys::setDiskFullUnderForTests({});
    }
}

// The libraries now link the platform's and each other's: a name of those is still not bound
// through a library that merely links it.
TEST(SharedPlatformBinding, ALibraryLoadedByNameBindsOnlyItsOwnNames) {
    struct Case {
        const char* library;
        const char* own;
        const char* linked;
    };
    for (const Case& c : {Case{"libOstrane.so", "SaveLineData", "gbo_tsync"},
                          Case{"libStelbrin.so", "_GraphPrint", "get_prof_string"},
                          Case{"libDavrelle.so", "_LinePrinter", "str_multibyte"},
                          Case{"libRvx.so", "gp_rvx2bmp", "malloc"}}) {
        SCOPED_TRACE(c.library);
        // The library's own entry point resolves, while a name it only links from another library
        // throws BindError instead of resolving.
        EXPECT_NE(library(c.library).resolve(c.own), nullptr);
        EXPECT_THROW(library(c.library).resolve(c.linked), sys::BindError);
    }
}

} // namespace
