// The report form: how items flow onto pages, what the sheets show of a log, and the album
// rows with their pictures.
#include "PrintFixture.h"

#include "platform/db/DateTime.h"
#include "platform/report/LRImage.h"
#include "platform/report/LRRecording.h"
#include "platform/sys/IniTesting.h"
#include "stelbrin/PrFormatUnit.h"
#include "stelbrin/PrintItems.h"

#include <QFileInfo>
#include <filesystem>
#include <map>
#include <gtest/gtest.h>

using namespace stelbrintest;
using namespace report;

namespace {

// A placed item of a page: its sub-panel's name and its top.
struct Placed {
    // Pages are compared by the name panelName gives to the sub-panel a slot shows, together with
    // the slot's top.
    std::string panel;
    int top;
    bool operator==(const Placed&) const = default;
};
using PagePlan = std::vector<Placed>;

// Lets gtest print a differing plan as name@top.
std::ostream& operator<<(std::ostream& os, const Placed& p) { return os << p.panel << "@" << p.top; }

} // namespace

class PageEngineTest : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        // Each test gets a new form built over the fixture's data, so no run state carries over
        // between tests.
        form = std::make_unique<TPrForm>(*data);
    }

    std::string panelName(const TLRSubPanel* p) const {
        // Maps the panel a slot row shows back to a short name. A panel not listed yields "?",
        // which then shows up in a failed comparison.
        const std::pair<const TLRSubPanel*, const char*> names[] = {
            {form->LRTitleSubPanel.get(), "Title"},      {form->LRTitleSubPanelL.get(), "TitleL"},
            {form->LRJournalSubPanel.get(), "Scuba"},    {form->LRSknJournalSubPanel.get(), "Skin"},
            {form->LRGraphSubPanel.get(), "Graph"},      {form->LRAlbumSubPanel.get(), "Album"},
            {form->LRTravelTitleSubPanel.get(), "TripTitle"}, {form->LRTravelSubPanel.get(), "Trip"},
            {form->LRBrankSubPanel.get(), "Blank"}};
        for (auto [panel, name] : names)
            if (panel == p) return name;
        return "?";
    }

    // Renders the whole run as the print job does and gives each page's placed items.
    std::vector<PagePlan> run(const std::vector<int>& items, const LogStruct* logs, int logCount,
                              const TravelStruct* trip = nullptr) {
        // The items are kept in the fixture rather than in a local, so the array handed to
        // StartRun by pointer outlives this call.
        list = items;
        form->StartRun(list.data(), static_cast<int>(list.size()), logs, logCount, trip);
        EXPECT_TRUE(form->LightRep.BeginDoc(sink));
        std::vector<PagePlan> pages;
        // Each pass prints one page and records the slot rows that are not Blank. The run ends
        // once ItemIndex has reached ItemCount; otherwise a new page is started. The guard caps a
        // run that never ends at 50 pages.
        for (int guard = 0; guard < 50; ++guard) {
            form->LightRep.Print();
            PagePlan plan;
            for (TLRGridPanel* slot : form->SlotRows) {
                const std::string name = panelName(slot->ReplacePanel());
                if (name != "Blank") plan.push_back({name, slot->Top});
            }
            pages.push_back(plan);
            if (form->ItemIndex >= form->ItemCount) break;
            form->LightRep.NewPage();
        }
        form->LightRep.EndDoc();
        return pages;
    }

    std::unique_ptr<TPrForm> form;
    TLRRecordingSink sink;
    std::vector<int> list;
};

TEST_F(PageEngineTest, FillsPagesInListOrder) {
    LogStruct logs[8];
    for (int i = 0; i < 8; ++i) logs[i] = scubaLog(i + 1);
    // The second log is a skin dive, which the "a skin dive" case prints as the Skin sheet.
    logs[1].DiveType = 1;
    writeAlbum(1, false, 7, 7);
    // Both graph bitmaps are written to the work folder before the runs that place graphs.
    QImage(40, 20, QImage::Format_RGB32).save(QString::fromStdString(data->WorkFolder + "/Graph1.bmp"), "BMP");
    QImage(40, 20, QImage::Format_RGB32).save(QString::fromStdString(data->WorkFolder + "/GraphAll.bmp"), "BMP");

    std::vector<int> eight;
    // Sixteen items, a title and a sheet for each of eight logs, which must take eight pages.
    for (int i = 0; i < 8; ++i) eight.insert(eight.end(), {2, 3});

    struct Case {
        const char* what;
        std::vector<int> items;
        int logCount;
        std::vector<PagePlan> pages;
    };
    // In these plans item 2 places Title, 3 Scuba, 4 Skin, 5 Graph, 6 a combined Graph and 7
    // Album. Tops start at 88 on each page. A title takes 35 (88 to 123), a sheet 465 (123 to
    // 588), a graph after a title 281 (123 to 404), and an album row 193 (88, 281, 474). Eight
    // titles fill the slots from 88 to 333 on one page.
    const Case cases[] = {
        {"nothing", {}, 0, {{}}},
        {"one log", {2, 3}, 1, {{{"Title", 88}, {"Scuba", 123}}}},
        {"a skin dive", {2, 4}, 2, {{{"Title", 88}, {"Skin", 123}}}},
        {"title, sheet, graph, two rows", {2, 3, 5, 7, 7, 7}, 1,
         {{{"Title", 88}, {"Scuba", 123}, {"Graph", 588}}, {{"Album", 88}, {"Album", 281}, {"Album", 474}}}},
        {"titles and graphs share a page", {2, 5, 2, 5, 2, 5}, 3,
         {{{"Title", 88}, {"Graph", 123}, {"Title", 404}, {"Graph", 439}}, {{"Title", 88}, {"Graph", 123}}}},
        {"titles alone fill eight slots", {2, 2, 2, 2, 2, 2, 2, 2}, 8,
         {{{"Title", 88}, {"Title", 123}, {"Title", 158}, {"Title", 193}, {"Title", 228}, {"Title", 263},
           {"Title", 298}, {"Title", 333}}}},
        {"a combined graph at the end", {2, 3, 2, 3, 6}, 2,
         {{{"Title", 88}, {"Scuba", 123}}, {{"Title", 88}, {"Scuba", 123}, {"Graph", 588}}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.items, logs, c.logCount), c.pages) << c.what;
    }
    const auto pages = run(eight, logs, 8);
    EXPECT_EQ(pages.size(), 8u);
    // The sink must hold as many pages as the run recorded.
    EXPECT_EQ(sink.Pages().size(), 8u);
}

TEST_F(PageEngineTest, AlbumRowsTakeThreeEntriesAndEndWithTheShortRow) {
    LogStruct log = scubaLog(1);
    writeAlbum(1, false, 7, 7);
    // With these seven entries the rows hold three, three and one. The fourth row item prints as a
    // blank slot, and ItemIndex 5 shows every item was still used.
    const auto pages = run({2, 7, 7, 7, 7}, &log, 1);
    // The fourth row comes after the album has ended: a blank slot, and the run still ends.
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0], (PagePlan{{"Title", 88}, {"Album", 123}, {"Album", 316}, {"Album", 509}}));
    EXPECT_EQ(form->ItemIndex, 5);
    // The last row read holds only the seventh entry, so its second caption is empty and its
    // second picture is null.
    EXPECT_EQ(form->ItemText("LRAlbItem1"), "Picture 7");
    EXPECT_TRUE(form->ItemText("LRAlbItem2").isEmpty());
    EXPECT_TRUE(form->LRAlbImage[1]->Picture.isNull());
}

TEST_F(PageEngineTest, EachAlbumRowReadsTheAlbumOnce) {
    LogStruct log = scubaLog(1);
    writeAlbum(1, false, 9, 9);
    // IniLoadWatch counts the loads of this album file.
    const sys::detail::IniLoadWatch loads(recordFolder(1, false) + "/quen.alb");
    const auto pages = run({2, 7, 7, 7}, &log, 1);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(form->ItemText("LRAlbItem3"), "Picture 9");
    // The count for the title, then one reading for each row of three.
    EXPECT_EQ(loads.Loads(), 4);
}

TEST_F(PageEngineTest, TripWithAlbumRows) {
    TravelStruct trip;
    trip.ID = 3;
    trip.Title = "Okinawa 2024";
    trip.UArt1 = "Hotel";
    trip.UArtCont1 = "Sea View";
    writeAlbum(3, true, 7, 2);
    // The trip title takes 33 (88 to 121) and the trip panel 333 (121 to 454), leaving room for
    // two album rows. The third row opens a second page at 88.
    const auto pages = run({8, 9, 10, 10, 10}, nullptr, 0, &trip);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0], (PagePlan{{"TripTitle", 88}, {"Trip", 121}, {"Album", 454}, {"Album", 647}}));
    EXPECT_EQ(pages[1], (PagePlan{{"Album", 88}}));
    EXPECT_EQ(form->ItemText("LRTravelTitle"), "Okinawa 2024");
    EXPECT_EQ(form->ItemText("LRTravelUAC1"), "Sea View");
    // Entries whose pictures are gone print the placeholder, with their captions.
    EXPECT_EQ(form->LRAlbImage[0]->Picture.size(), QSize(144, 108));
    EXPECT_EQ(form->ItemText("LRAlbItem1"), "Picture 7");
}

TEST_F(PageEngineTest, ALongPlaceNameTakesTheWideTitle) {
    LogStruct logs[2] = {scubaLog(1), scubaLog(2)};
    // With " [", "Palau" and "]" added, the first place name is 35 bytes and keeps the normal
    // title; the second is 36 and takes TitleL.
    logs[0].Point = std::string(35 - 3 - 5, 'p'); // with " [" "Palau" "]": 35 bytes
    logs[1].Point = std::string(36 - 3 - 5, 'p');
    const auto pages = run({2, 2}, logs, 2);
    EXPECT_EQ(pages[0], (PagePlan{{"Title", 88}, {"TitleL", 123}}));
}

TEST_F(PageEngineTest, SheetCellsFollowTheLogsUnitsAndBlankingRules) {
    LogStruct log = scubaLog(1);
    log.MinWater = "41";
    log.AveWater = "25";
    log.Reserve = 4;
    log.SurfTime = db::EncodeTime(10, 42, 5, 0);
    log.Nx = 1;
    log.O2Percent = "32";
    log.O2ATA = "1.4";
    log.StopTime = "3";
    log.Weight = "4";
    form->SetLogSheet(&log);
    // A minimum water of 41 prints only the unit, while 40 further down prints its number; the
    // average of 25 also prints only the unit.
    EXPECT_EQ(form->ItemText("LRMinWaterItem"), " Centigrade");
    EXPECT_EQ(form->ItemText("LRAveWaterItem"), " Centigrade");
    EXPECT_EQ(form->ItemText("LREntryTimeItem"), "00:00:00");
    EXPECT_EQ(form->ItemText("LRSurfTimeItem"), "10:42:05");
    EXPECT_EQ(form->ItemText("LRRestTimeItem"), "");
    EXPECT_EQ(form->ItemText("LRMaxDepthItem"), "28.4 m");
    EXPECT_EQ(form->ItemText("LRDiveKindItem"), "Nx");
    EXPECT_EQ(form->ItemText("LRO2PercentItem"), "32 %");
    EXPECT_EQ(form->ItemText("LRO2ATAItem"), "1.4 ATA");
    EXPECT_EQ(form->ItemText("LRSafetyTimeItem"), "3 min");
    EXPECT_EQ(form->ItemText("LRWeightItem"), "4 Kg"); // the settings library's default unit
    EXPECT_EQ(form->ItemText("LRTankMatText"), "Tank Material"); // this library's catalogue
    EXPECT_EQ(form->ItemText("LRMemoText"), "Sharks at the corner");

    log.MinWater = "40";
    log.Nx = 0;
    // With Nx 0 and Mode 1 the dive kind reads Air, and the O2 caption and value are blank. Mode 2
    // below switches the sheet to Fahrenheit and feet.
    log.Mode = 1;
    form->SetLogSheet(&log);
    EXPECT_EQ(form->ItemText("LRMinWaterItem"), "40 Centigrade");
    EXPECT_EQ(form->ItemText("LRDiveKindItem"), "Air");
    EXPECT_EQ(form->ItemText("LRO2PercentItem"), "");
    EXPECT_EQ(form->ItemText("LRO2Percent"), "");
    EXPECT_EQ(form->ItemText("LRScubaAltItem"), "");

    LogStruct imperial = scubaLog(2);
    imperial.Mode = 2;
    imperial.MinWater = "104";
    imperial.HighlandDive = 1;
    imperial.Alt = "3000";
    form->SetSkinSheet(&imperial);
    EXPECT_EQ(form->ItemText("LRSknMinWaterItem"), "104 Fahrenheit");
    EXPECT_EQ(form->ItemText("LRSknMaxDepthItem"), "28.4 ft");
    EXPECT_EQ(form->ItemText("LRSkinAlt"), "Alt");
    EXPECT_EQ(form->ItemText("LRSkinAltItem"), "3000 ft");
    EXPECT_EQ(form->ItemText("LRSknCountItem"), "");
}

TEST_F(PageEngineTest, TitleLinesOfScubaAndSkinDives) {
    LogStruct log = scubaLog(1);
    log.DiveNo = 15;
    log.TodayNO = 2;
    EXPECT_EQ(form->SetLogTitle(&log), 0);
    // A scuba title ends with the day's count and the dive number; a skin dive (DiveType 1) keeps
    // only the day's count.
    EXPECT_TRUE(form->ItemText("LRDateItem").endsWith(" - 2  Dive No.15")) << form->ItemText("LRDateItem").toStdString();
    EXPECT_EQ(form->ItemText("LRLocItem"), "Blue Corner [Palau]");
    log.DiveType = 1;
    form->SetLogTitle(&log);
    EXPECT_TRUE(form->ItemText("LRDateItem").endsWith(" - 2"));
}

TEST(AlbumFitTest, FitsPicturesIntoTheAlbumBox) {
    struct Case {
        int w, h;
        AlbumFit fit;
    };
    // The box is 185x138 and left centres the fitted width in it. 500x500 gives 137 wide and (185
    // - 137) / 2 = 24. 138x138 keeps its size and gets 23. 800x600 and the placeholder's 144x108
    // fill the box. 1000x300 is limited by width to 185x55. A zero width falls back to the whole
    // box.
    const Case cases[] = {
        {500, 500, {137, 138, 24}}, {138, 138, {138, 138, 23}}, {800, 600, {185, 138, 0}},
        {1000, 300, {185, 55, 0}},  {144, 108, {185, 138, 0}},  {0, 10, {185, 138, 0}},
    };
    for (const Case& c : cases) {
        const AlbumFit fit = FitToAlbumBox(c.w, c.h);
        EXPECT_EQ(fit.width, c.fit.width) << c.w << "x" << c.h;
        EXPECT_EQ(fit.height, c.fit.height) << c.w << "x" << c.h;
        EXPECT_EQ(fit.left, c.fit.left) << c.w << "x" << c.h;
    }
}

TEST_F(PageEngineTest, AlbumRowConvertsTheFirstJpegOnlyAndFitsEachPicture) {
    const std::string folder = recordFolder(9);
    const std::string a = writeJpeg(folder + "/first.jpg", 500, 500);
    const std::string b = writeJpeg(folder + "/second.jpg", 1000, 300);
    const QStringList pairs = {QString::fromStdString(a), "one", QString::fromStdString(b), "two", "/", "gone"};
    // SetAlbumRow returns the number of entries, three here. The "/" path has no picture, so it
    // gets the placeholder with its caption "gone".
    EXPECT_EQ(form->SetAlbumRow(pairs), 3);
    // Only the first JPEG is converted to a BMP in the work folder; the second is loaded without a
    // converted copy.
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(data->WorkFolder + "/first.bmp")));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(data->WorkFolder + "/second.bmp")));
    EXPECT_EQ(form->LRAlbImage[0]->Left, 24);
    EXPECT_EQ(form->LRAlbImage[0]->Width, 137);
    // The second slot's picture fills the width with left 0, so the second slot itself starts at
    // 206.
    EXPECT_EQ(form->LRAlbImage[1]->Left, 206);
    EXPECT_EQ(form->LRAlbImage[1]->Height, 55);
    EXPECT_EQ(form->LRAlbImage[2]->Picture.size(), QSize(144, 108)); // the placeholder
    EXPECT_EQ(form->LRAlbItem[2]->Text, "gone");

    // A shorter row leaves nothing of the longer one behind.
    EXPECT_EQ(form->SetAlbumRow({QString::fromStdString(b), "only"}), 1);
    // The 1000x300 picture in the first slot now fills the width, so left returns to 0. The second
    // picture and the third caption from the longer row are cleared.
    EXPECT_EQ(form->LRAlbImage[0]->Left, 0);
    EXPECT_TRUE(form->LRAlbImage[1]->Picture.isNull());
    EXPECT_TRUE(form->LRAlbItem[2]->Text.isEmpty());
    EXPECT_EQ(form->SetAlbumRow({}), 0);
}

// A PNG that the album view shows from its own file prints as itself in any slot; only a file
// that is no picture at all gets the placeholder.
TEST_F(PageEngineTest, AlbumRowPrintsPngPicturesInEverySlot) {
    const std::string folder = recordFolder(9);
    std::filesystem::create_directories(folder);
    const auto png = [&](const char* name, Qt::GlobalColor colour, int width, int height) {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(colour);
        const std::string path = folder + "/" + name;
        EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
        return QString::fromStdString(path);
    };
    // The second file's upper-case ".PNG" extension must load like the lower-case one.
    const QString first = png("pond.png", Qt::green, 300, 200), second = png("reef.PNG", Qt::blue, 100, 100);
    const std::string broken = folder + "/broken.png";
    testsupport::writeFile(broken, "no picture");
    EXPECT_EQ(form->SetAlbumRow({first, "pond", second, "reef", QString::fromStdString(broken), "broken"}), 3);
    // The broken file must show the same image UnfindBitmap gives. Both are converted to RGB32
    // before comparing, so only the pixels count, not the format.
    const QImage placeholder = UnfindBitmap();
    const struct {
        QSize size;
        QColor colour;
    } shown[] = {{QSize(300, 200), Qt::green}, {QSize(100, 100), Qt::blue}, {placeholder.size(), Qt::white}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QImage& picture = form->LRAlbImage[i]->Picture;
        EXPECT_EQ(picture.size(), shown[i].size);
        // The colour at (2, 2) tells each picture apart from the placeholder, whose pixel there is
        // expected to be white.
        EXPECT_EQ(picture.pixelColor(2, 2).rgb(), shown[i].colour.rgb());
    }
    EXPECT_EQ(form->LRAlbImage[2]->Picture.convertToFormat(QImage::Format_RGB32),
              placeholder.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(form->LRAlbItem[0]->Text, "pond");
}

TEST_F(PageEngineTest, TheDiveDrawingLeavesEveryCaptionAndValueClear) {
    struct Case {
        const char* drawing;
        std::vector<const char*> texts; // the sheet's captions and values around the drawing
    };
    // The first drawing belongs to the scuba sheet and the second to the skin sheet; each is
    // checked against the texts of its own sheet.
    const Case cases[] = {
        {"LRDiveImage1",
         {"LRRestTimeText", "LRRestTimeItem", "LREntryTimeText", "LREntryTimeItem", "LRAveDepthText",
          "LRAveDepthItem", "LRSurfTimeText", "LRSurfTimeItem", "LRMaxDepthText", "LRMaxDepthItem", "LRDiveTimeText",
          "LRDiveTimeItem", "LRSafetyText", "LRSafetyDepthItem", "LRSafetyTimeItem"}},
        {"LRDiveImage2",
         {"LRSknRestTimeText", "LRSknRestTimeItem", "LRSknEntryTimeText", "LRSknEntryTimeItem", "LRSknAveDepthText",
          "LRSknAveDepthItem", "LRSknSurfTimeText", "LRSknSurfTimeItem", "LRSknMaxDepthText", "LRSknMaxDepthItem",
          "LRSknDiveTimeText", "LRSknDiveTimeItem", "LRSknCountText", "LRSknCountItem"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drawing);
        auto* image = dynamic_cast<TLRImage*>(form->FindItem(c.drawing));
        ASSERT_NE(image, nullptr);
        ASSERT_FALSE(image->Picture.isNull());
        // The picture is printed unscaled and cut to its item: one pixel is one report unit.
        const int w = std::min(image->Width, image->Picture.width());
        // Only the part of the picture inside the item is printed, so pixels beyond either the
        // item's size or the picture's are not checked.
        const int h = std::min(image->Height, image->Picture.height());
        int drawn = 0;
        std::map<std::string, int> crossed;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // White counts as paper. Every other pixel is placed at the item's Left/Top plus
                // its offset and counted against each text rect it falls in.
                if (image->Picture.pixelColor(x, y) == QColor(Qt::white)) continue;
                ++drawn;
                const QPoint at(image->Left + x, image->Top + y);
                for (const char* name : c.texts) {
                    const TLRCustomItem* item = form->FindItem(name);
                    ASSERT_NE(item, nullptr) << name;
                    if (QRect(item->Left, item->Top, item->Width, item->Height).contains(at)) ++crossed[name];
                }
            }
        // More than 100 drawn pixels are needed, so a blank drawing cannot pass. Each text the
        // drawing crosses is then reported with its pixel count.
        EXPECT_GT(drawn, 100) << "the drawing is empty";
        for (const auto& [name, pixels] : crossed) ADD_FAILURE() << "the drawing runs through " << name << " (" << pixels << " pixels)";
    }
}
