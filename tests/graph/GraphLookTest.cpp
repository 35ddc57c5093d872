// The graph look: "USER.CNF" sections [Graph] and [Line0] to [Line7], and a chart dressed
// from them.
#include "morvane/settings/GraphLook.h"
#include "platform/sys/IniFile.h"
#include "support/TempFolders.h"

#include <QImage>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

using namespace graph;
using chart::rgb;

// cnf points at USERCONF/USER.CNF under the program folder. iniWith writes the given text there
// and loads it. picture saves a solid magenta PNG of the given size and returns its path.
class GraphLookTest : public testsupport::TempFolderTest {
protected:
    std::string cnf() const { return folders.programDir() + "/USERCONF/USER.CNF"; }
    TMemIniFile iniWith(const std::string& text) {
        testsupport::writeFile(cnf(), text);
        return TMemIniFile(cnf());
    }
    std::string picture(const char* name, QSize size) {
        const std::string path = folders.programDir() + "/" + name;
        QImage img(size, QImage::Format_RGB32);
        img.fill(Qt::magenta);
        EXPECT_TRUE(img.save(QString::fromStdString(path), "PNG"));
        return path;
    }
};

// A mode is up to eight hex digits in either case, with surrounding whitespace ignored: seven
// digits (" 1000020 ") and "ffffffff" both parse. An empty string, non-hex text, a "0x" prefix, a
// sign or a ninth digit gives kDefaultMode.
TEST(GraphMode, TextsAndBits) {
    struct Case { const char* text; unsigned mode; };
    const Case cases[] = {
        {"01000020", 0x1000020}, {"00000000", 0}, {"\t00140000\r", 0x140000}, {"00140000", 0x140000}, {" 1000020 ", 0x1000020},
        {"0104A020", 0x104A020}, {"ffffffff", 0xFFFFFFFF}, {"", kDefaultMode}, {"zz", kDefaultMode},
        {"0x10", kDefaultMode},  {"-1", kDefaultMode}, {"100000000", kDefaultMode},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseGraphMode(c.text), c.mode) << '"' << c.text << '"';

    GraphLook look;
    // Placement reads bits 0x1000, 0x2000 and 0x4000 as stretch, tile and centre. No bit, or more
    // than one, falls back to stretch.
    for (auto [bits, placement] : {std::pair{0x1000u, pbmStretch}, {0x2000u, pbmTile},
                                   {0x4000u, pbmCenter}, {0x0u, pbmStretch}, {0x3000u, pbmStretch},
                                   {0x7000u, pbmStretch}}) {
        look.Mode = bits;
        EXPECT_EQ(look.Placement(), placement) << std::hex << bits;
    }
    EXPECT_EQ(ComposeGraphMode(true, false, false, true, pbmStretch), 0x1001020u);
    EXPECT_EQ(ComposeGraphMode(false, true, true, true, pbmTile), 0x142000u); // picture wins
    // The placement bit is set even when every flag is false.
    EXPECT_EQ(ComposeGraphMode(false, false, false, false, pbmCenter), 0x4000u);
}

// A file with neither [Graph] nor any [LineN] section gives the defaults. Mode 0x1000020 turns
// grid and gradient on and 3-D and picture off, and every line is one pixel wide.
TEST_F(GraphLookTest, MissingSectionsGiveTheDefaults) {
    const GraphLook look = ReadGraphLook(iniWith("[Other]\r\nA=1\r\n"));
    EXPECT_EQ(look.Mode, 0x1000020u);
    EXPECT_TRUE(look.Grid());
    EXPECT_FALSE(look.View3D());
    EXPECT_TRUE(look.Gradient());
    EXPECT_FALSE(look.Picture());
    EXPECT_EQ(look.StartColor, rgb(255, 255, 255));
    EXPECT_EQ(look.EndColor, rgb(0, 127, 255));
    EXPECT_EQ(look.BackColor, rgb(0, 255, 255));
    EXPECT_EQ(look.GridColor, rgb(128, 128, 128));
    EXPECT_EQ(look.WallColor, rgb(0, 0, 220));
    EXPECT_EQ(look.FloorColor, rgb(146, 223, 6));
    EXPECT_EQ(look.ExpColor, rgb(192, 192, 192));
    EXPECT_EQ(look.PanelColor, rgb(0, 255, 255));
    EXPECT_EQ(look.CurColor, rgb(0, 128, 0));
    const TColor lines[] = {rgb(255, 0, 0), rgb(255, 255, 0), rgb(127, 0, 127), rgb(0, 255, 0),
                            rgb(255, 0, 255), rgb(0, 127, 0), rgb(127, 0, 0), rgb(0, 127, 127)};
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(look.LineColor[i], lines[i]) << i;
        EXPECT_EQ(look.LineWidth[i], 1) << i;
    }
}

// "[graph]" in lower case is still read. A short colour takes its blue from the default (128), 300
// keeps its low byte (44), and "x" leaves the cursor colour at its default. A width of "wide"
// falls back to 1.
TEST_F(GraphLookTest, ValuesAsStoredAndUnreadableOnesAsDefault) {
    const GraphLook look = ReadGraphLook(iniWith(
        "[graph]\r\nMode=00140000\r\nGrid Color=255,0\r\nWall Color=300,0,0\r\n"
        "Cur Color=x\r\nBack Image=/pics/reef.bmp\r\n"
        "[Line2]\r\nColor=1,2,3\r\nWidth=4\r\nKind=9\r\n[Line3]\r\nWidth=wide\r\n"));
    EXPECT_EQ(look.Mode, 0x140000u);
    EXPECT_EQ(look.GridColor, rgb(255, 0, 128)); // blue channel from the default
    EXPECT_EQ(look.WallColor, rgb(44, 0, 0));
    EXPECT_EQ(look.CurColor, rgb(0, 128, 0));
    EXPECT_EQ(look.BackImage, "/pics/reef.bmp");
    EXPECT_EQ(look.LineColor[2], rgb(1, 2, 3));
    EXPECT_EQ(look.LineWidth[2], 4);
    EXPECT_EQ(look.LineWidth[3], 1);
}

TEST_F(GraphLookTest, WrittenLookReadsBackTheSame) {
    // The folder is made first because nothing else creates it before UpdateFile writes there.
    std::filesystem::create_directories(folders.programDir() + "/USERCONF");
    TMemIniFile ini(cnf());
    GraphLook look;
    look.Mode = ComposeGraphMode(false, true, false, true, pbmTile);
    look.BackImage = "/home/diver/reef.jpg";
    look.PanelColor = rgb(1, 2, 3);
    look.LineColor[7] = rgb(10, 20, 30);
    look.LineWidth[7] = 3;
    WriteGraphLook(ini, look);
    ASSERT_TRUE(ini.UpdateFile());

    const TMemIniFile again(cnf());
    // The mode is stored as eight zero-padded hex digits, and colours as "r,g,b". Kind is written
    // as 1.
    EXPECT_EQ(again.ReadString("Graph", "Mode", ""), "00102020");
    EXPECT_EQ(again.ReadString("Graph", "Panel Color", ""), "1,2,3");
    EXPECT_EQ(again.ReadInteger("Line7", "Kind", 0), 1);
    const GraphLook back = ReadGraphLook(again);
    EXPECT_EQ(back.Mode, look.Mode);
    EXPECT_EQ(back.BackImage, look.BackImage);
    EXPECT_EQ(back.PanelColor, look.PanelColor);
    EXPECT_EQ(back.LineColor, look.LineColor);
    EXPECT_EQ(back.LineWidth, look.LineWidth);
}

// Builds a chart with eight slots, each pairing a line series for depth with a point series for
// water, like a chart with one slot per line section.
struct Dressed {
    TChart chart;
    std::vector<GraphSlotSeries> slotList;
    Dressed() {
        for (int i = 0; i < 8; ++i)
            slotList.push_back({chart.AddSeries<TLineSeries>(), chart.AddSeries<TPointSeries>()});
    }
    // Casts the slot's depth series back to the line series it was created as, to reach
    // LinePenWidth.
    TLineSeries* depth(int i) { return static_cast<TLineSeries*>(slotList[static_cast<std::size_t>(i)].depth); }
};

TEST_F(GraphLookTest, DefaultLookDressesTheChart) {
    Dressed d;
    // With 1033 the axis titles stand at 90 degrees; the second call with 1041 lays them flat at
    // 0.
    ApplyGraphLook(d.chart, GraphLook{}, true, 1033, d.slotList);
    TChart& c = d.chart;
    EXPECT_FALSE(c.View3D);
    EXPECT_TRUE(c.BackImage.isNull());
    EXPECT_TRUE(c.BackWall.Visible);
    EXPECT_FALSE(c.BackWall.Transparent);
    EXPECT_TRUE(c.BackWall.Gradient.Visible);
    EXPECT_EQ(c.BackWall.Gradient.StartColor, rgb(255, 255, 255));
    EXPECT_EQ(c.BackWall.Gradient.EndColor, rgb(0, 127, 255));
    EXPECT_TRUE(c.LeftAxis().GridVisible);
    EXPECT_TRUE(c.BottomAxis().GridVisible);
    EXPECT_FALSE(c.RightAxis().GridVisible);
    EXPECT_EQ(c.LeftAxis().GridColor, rgb(128, 128, 128));
    EXPECT_EQ(c.BottomAxis().GridColor, rgb(128, 128, 128));
    EXPECT_EQ(c.LeftWall.Color, rgb(0, 0, 220));
    EXPECT_EQ(c.BottomWall.Color, rgb(146, 223, 6));
    EXPECT_EQ(c.Legend.Color, rgb(192, 192, 192));
    EXPECT_EQ(c.Color, rgb(0, 255, 255));
    EXPECT_EQ(c.LeftAxis().TitleAngle, 90);
    EXPECT_EQ(c.RightAxis().TitleAngle, 90);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(d.depth(i)->Color, kDefaultLineColors[static_cast<std::size_t>(i)]);
        // A slot's water points take the colour of its depth line.
        EXPECT_EQ(d.slotList[static_cast<std::size_t>(i)].water->Color, d.depth(i)->Color);
        EXPECT_EQ(d.depth(i)->LinePenWidth, 1);
    }

    ApplyGraphLook(c, GraphLook{}, true, 1041, d.slotList);
    EXPECT_EQ(c.LeftAxis().TitleAngle, 0);
    EXPECT_EQ(c.RightAxis().TitleAngle, 0);
}

// Each case starts from a chart with an old picture and known gradient colours. Without a
// gradient, both gradient colours become the panel colour (0,255,255 by default), including when
// gradients are not allowed. With a picture, or with a picture file that is missing, the gradient
// colours are left as they were.
TEST_F(GraphLookTest, BackWallFromModeAndSettings) {
    const std::string reef = picture("reef.png", QSize(40, 30));
    struct Case {
        const char* what;
        std::string mode;
        std::string image;
        bool gradientAllowed;
        bool view3D, grid, hasPicture;
        TBackImageMode placement;
        TColor start, end; // gradient colours afterwards
    };
    const TColor kBefore1 = rgb(1, 1, 1), kBefore2 = rgb(2, 2, 2);
    const Case cases[] = {
        {"plain wall", "00000000", "", true, false, false, false, pbmStretch, rgb(0, 255, 255), rgb(0, 255, 255)},
        {"gradient", "01000020", "", true, false, true, false, pbmStretch, rgb(255, 255, 255), rgb(0, 127, 255)},
        {"gradient, no graph window or Work", "01000020", "", false, false, true, false, pbmStretch, rgb(0, 255, 255), rgb(0, 255, 255)},
        {"3-D with picture stretched", "00140000", reef, true, true, false, true, pbmStretch, kBefore1, kBefore2},
        {"picture tiled", "01042000", reef, true, false, true, true, pbmTile, kBefore1, kBefore2},
        {"picture centred", "01044020", reef, true, false, true, true, pbmCenter, kBefore1, kBefore2},
        {"missing picture", "00040000", folders.root() + "/none.bmp", true, false, false, false, pbmStretch, kBefore1, kBefore2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dressed d;
        // Each case starts with a leftover image, so a look without a picture must clear it.
        d.chart.BackImage = QImage(5, 5, QImage::Format_RGB32); // from an earlier dressing
        d.chart.BackWall.Gradient.StartColor = kBefore1;
        d.chart.BackWall.Gradient.EndColor = kBefore2;
        const GraphLook look = ReadGraphLook(
            iniWith("[Graph]\r\nMode=" + c.mode + "\r\nBack Image=" + c.image + "\r\n"));
        ApplyGraphLook(d.chart, look, c.gradientAllowed, 1033, d.slotList);
        EXPECT_EQ(d.chart.View3D, c.view3D);
        EXPECT_EQ(d.chart.LeftAxis().GridVisible, c.grid);
        EXPECT_EQ(d.chart.BottomAxis().GridVisible, c.grid);
        EXPECT_EQ(!d.chart.BackImage.isNull(), c.hasPicture);
        if (c.hasPicture) {
            EXPECT_EQ(d.chart.BackImage.size(), QSize(40, 30));
            EXPECT_EQ(d.chart.BackImageMode, c.placement);
            EXPECT_TRUE(d.chart.BackImageInside);
        }
        EXPECT_EQ(d.chart.BackWall.Gradient.StartColor, c.start);
        EXPECT_EQ(d.chart.BackWall.Gradient.EndColor, c.end);
        // Every resulting look must still render.
        EXPECT_FALSE(d.chart.RenderToImage(QSize(300, 200)).isNull());
    }
}

TEST_F(GraphLookTest, AFileThatIsNoPictureIsNoPicture) {
    const std::string bogus = folders.programDir() + "/bogus.bmp";
    // The explicit length keeps all twelve bytes, including the non-ASCII ones.
    testsupport::writeFile(bogus, std::string("BM\xff\xff\xff\x7f garbage", 12));
    Dressed d;
    d.chart.BackImage = QImage(5, 5, QImage::Format_RGB32);
    GraphLook look;
    look.Mode = kModePicture;
    look.BackImage = bogus;
    ApplyGraphLook(d.chart, look, true, 1033, d.slotList);
    // An unreadable picture file clears the earlier image rather than keeping it.
    EXPECT_TRUE(d.chart.BackImage.isNull());
}

// [Line0] sets slot 0's colour and width, and its water points follow the colour. A negative width
// in [Line7] is stored unchanged.
TEST_F(GraphLookTest, LinesTakeColourAndWidthPerSlot) {
    Dressed d;
    const GraphLook look = ReadGraphLook(
        iniWith("[Line0]\r\nColor=9,9,9\r\nWidth=3\r\n[Line7]\r\nWidth=-2\r\nKind=1\r\n"));
    ApplyGraphLook(d.chart, look, true, 1033, d.slotList);
    EXPECT_EQ(d.depth(0)->Color, rgb(9, 9, 9));
    EXPECT_EQ(d.slotList[0].water->Color, rgb(9, 9, 9));
    EXPECT_EQ(d.depth(0)->LinePenWidth, 3);
    EXPECT_EQ(d.depth(7)->LinePenWidth, -2); // kept; the line is still drawn one pixel wide
    EXPECT_FALSE(d.chart.RenderToImage(QSize(200, 100)).isNull());

    // A chart with fewer slotList (the main window's has one) takes the first.
    TChart small;
    // A chart with one slot and no water series still takes Line0's look, and the null water
    // pointer must not be touched.
    std::vector<GraphSlotSeries> one{{small.AddSeries<TLineSeries>(), nullptr}};
    ApplyGraphLook(small, look, true, 1033, one);
    EXPECT_EQ(one[0].depth->Color, rgb(9, 9, 9));
}

// The copy takes the main chart's 3-D setting, picture, placement, grid, walls, legend and panel
// colour. It also takes the gradient start colour as the chart holds it after the later change
// (7,7,7), not the colour in the look.
TEST_F(GraphLookTest, GraphWindowTakesOverTheMainChartsLook) {
    Dressed main;
    GraphLook look;
    look.Mode = ParseGraphMode("01144000");
    look.BackImage = picture("wreck.png", QSize(8, 8));
    look.GridColor = rgb(3, 4, 5);
    ApplyGraphLook(main.chart, look, true, 1033, main.slotList);
    main.chart.BackWall.Gradient.StartColor = rgb(7, 7, 7);

    TChart window;
    CopyGraphLook(main.chart, window);
    EXPECT_TRUE(window.View3D);
    EXPECT_EQ(window.BackImage.size(), QSize(8, 8));
    EXPECT_EQ(window.BackImageMode, pbmCenter);
    EXPECT_TRUE(window.BackImageInside);
    EXPECT_EQ(window.LeftAxis().GridColor, rgb(3, 4, 5));
    EXPECT_TRUE(window.BottomAxis().GridVisible);
    EXPECT_EQ(window.LeftWall.Color, look.WallColor);
    EXPECT_EQ(window.BottomWall.Color, look.FloorColor);
    EXPECT_EQ(window.Legend.Color, look.ExpColor);
    EXPECT_EQ(window.Color, look.PanelColor);
    EXPECT_EQ(window.BackWall.Gradient.StartColor, rgb(7, 7, 7));
}

// The gradient needs the graph window and a Work folder under the program folder. Asking with the
// window present creates Work. When the program path is a plain file, Work cannot be made, so the
// answer is false.
TEST_F(GraphLookTest, GradientNeedsTheGraphWindowAndAWorkFolder) {
    EXPECT_FALSE(GradientWallAllowed(false, folders.programDir()));
    EXPECT_TRUE(GradientWallAllowed(true, folders.programDir()));
    EXPECT_TRUE(std::filesystem::is_directory(folders.programDir() + "/Work"));
    // A program folder that is a file: "Work" cannot be made.
    const std::string file = folders.root() + "/plainfile";
    testsupport::writeFile(file, "x");
    EXPECT_FALSE(GradientWallAllowed(true, file));
}

} // namespace
