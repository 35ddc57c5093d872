// The sub-panel templates of TPrForm: page header, log titles, the scuba and skin-dive sheets,
// the trip title and sheet, the graph and the album row. Positions are report units within
// each sub-panel.
#include "stelbrin/PrFormatUnit.h"

#include "common/MessageIds.h"
#include "common/Qncommon.h"

#include <QPainter>

using namespace report;

namespace {

// One line of a log sheet: its caption and where the label and the value stand on the scuba
// and the skin-dive sheet (no name: the sheet has no such item).
struct Place {
    // A null name means that sheet has no such item, and BuildSheets skips it.
    const char* name;
    // This is a position inside the sheet sub-panel. The height is the default 17 of AddLabel and
    // AddValue.
    int left, top, width;
};
struct SheetRow {
    // This is the message id of the label text, shared by both sheets. With 0, AddLabel leaves the
    // text empty for the sheet filler to set.
    int caption;
    // Each of the four places is added on its own, so a row may exist on only one sheet or lack
    // its label.
    Place scubaLabel, scubaValue, skinLabel, skinValue;
};

// Messages whose labels the sheet sets itself (the gas and altitude blocks) carry caption 0.
constexpr SheetRow kSheetRows[] = {
    {252, {"LRDiverText", 8, 8, 81}, {"LRDiverItem", 96, 8, 313}, {"LRSknDiverText", 8, 8, 81}, {"LRSknDiverItem", 96, 8, 312}},
    {126, {"LRGuideText", 8, 24, 81}, {"LRGuideItem", 96, 24, 313}, {"LRSknGuideText", 8, 24, 81}, {"LRSknGuideItem", 96, 24, 311}},
    {255, {"LRBuddyText", 8, 40, 81}, {"LRBuddyItem", 96, 40, 313}, {"LRSknBuddyText", 8, 40, 81}, {"LRSknBuddyItem", 96, 40, 311}},
    {127, {"LRDiveServText", 8, 56, 81}, {"LRDiveServItem", 96, 56, 313}, {"LRSknDiveServText", 8, 56, 81}, {"LRSknDiveServItem", 96, 56, 311}},
    {286, {"LRDiveKind", 416, 8, 73}, {"LRDiveKindItem", 496, 7, 81}, {}, {}},
    {0, {"LRO2Percent", 416, 24, 73}, {"LRO2PercentItem", 496, 23, 81}, {}, {}},
    {0, {"LRO2ATA", 416, 40, 73}, {"LRO2ATAItem", 496, 39, 81}, {}, {}},
    {0, {"LRScubaAlt", 416, 56, 73}, {"LRScubaAltItem", 496, 55, 81}, {"LRSkinAlt", 416, 56, 73}, {"LRSkinAltItem", 496, 55, 81}},
    {125, {"LRRestTimeText", 8, 80, 81}, {"LRRestTimeItem", 96, 80, 65}, {"LRSknRestTimeText", 8, 80, 81}, {"LRSknRestTimeItem", 96, 80, 65}},
    {123, {"LREntryTimeText", 8, 104, 81}, {"LREntryTimeItem", 24, 120, 65}, {"LRSknEntryTimeText", 8, 112, 81}, {"LRSknEntryTimeItem", 24, 128, 65}},
    {124, {"LRAveDepthText", 112, 104, 89}, {"LRAveDepthItem", 128, 120, 81}, {"LRSknAveDepthText", 112, 112, 65}, {"LRSknAveDepthItem", 128, 128, 65}},
    {122, {"LRSurfTimeText", 224, 104, 81}, {"LRSurfTimeItem", 240, 120, 65}, {"LRSknSurfTimeText", 224, 112, 81}, {"LRSknSurfTimeItem", 240, 128, 65}},
    {121, {"LRMaxDepthText", 8, 160, 65}, {"LRMaxDepthItem", 24, 176, 65}, {"LRSknMaxDepthText", 8, 168, 65}, {"LRSknMaxDepthItem", 24, 184, 65}},
    {261, {"LRDiveTimeText", 112, 184, 81}, {"LRDiveTimeItem", 120, 200, 65}, {"LRSknDiveTimeText", 112, 192, 65}, {"LRSknDiveTimeItem", 120, 208, 65}},
    {120, {"LRSafetyText", 224, 160, 81}, {"LRSafetyDepthItem", 240, 176, 65}, {}, {}},
    {0, {}, {"LRSafetyTimeItem", 240, 192, 65}, {}, {}},
    {117, {}, {}, {"LRSknCountText", 216, 168, 65}, {"LRSknCountItem", 240, 183, 65}},
    {262, {"LRWeatherText", 336, 80, 66}, {"LRWeatherItem", 408, 80, 169}, {"LRSknWeatherText", 336, 80, 66}, {"LRSknWeatherItem", 408, 80, 169}},
    {263, {"LRTempText", 336, 96, 66}, {"LRTempItem", 408, 96, 169}, {"LRSknTempText", 336, 96, 66}, {"LRSknTempItem", 408, 96, 169}},
    {258, {"LRAveWaterText", 336, 112, 66}, {"LRAveWaterItem", 408, 112, 169}, {"LRSknAveWaterText", 336, 112, 66}, {"LRSknAveWaterItem", 408, 112, 169}},
    {259, {"LRMinWaterText", 336, 128, 66}, {"LRMinWaterItem", 408, 128, 169}, {"LRSknMinWaterText", 336, 128, 66}, {"LRSknMinWaterItem", 408, 128, 169}},
    {114, {"LRCLHText", 336, 144, 65}, {"LRCLHItem", 408, 144, 169}, {"LRSknCLHText", 336, 144, 66}, {"LRSknCLHItem", 408, 144, 169}},
    {113, {"LRCLVText", 336, 160, 65}, {"LRCLVItem", 408, 160, 169}, {"LRSknCLVText", 336, 160, 66}, {"LRSknCLVItem", 408, 160, 169}},
    {110, {"LRSeaCondText", 336, 176, 65}, {"LRSeaCondItem", 408, 176, 169}, {"LRSknSeaCondText", 336, 176, 66}, {"LRSknSeaCondItem", 408, 176, 169}},
    {111, {"LRStyleText", 336, 192, 65}, {"LRStyleItem", 408, 192, 169}, {"LRSknStyleText", 336, 192, 66}, {"LRSknStyleItem", 408, 192, 169}},
    {87, {"LRStyle2Text", 336, 208, 65}, {"LRStyle2Item", 408, 207, 169}, {"LRSknStyle2Text", 336, 208, 66}, {"LRSknStyle2Item", 408, 207, 169}},
    {105, {"LRSuitText", 8, 232, 65}, {"LRSuitItem", 80, 232, 241}, {"LRSknSuitText", 8, 232, 65}, {"LRSknSuitItem", 80, 232, 241}},
    {104, {"LRInnerText", 8, 248, 65}, {"LRInnerItem", 80, 248, 241}, {"LRSknInnerText", 8, 248, 65}, {"LRSknInnerItem", 80, 248, 241}},
    {270, {"LRWeightText", 8, 264, 65}, {"LRWeightItem", 80, 264, 241}, {"LRSknWeightText", 8, 264, 65}, {"LRSknWeightItem", 80, 264, 241}},
    {103, {"LRTankMatText", 336, 232, 65}, {"LRTankMatItem", 408, 232, 169}, {"LRSknTankMatText", 336, 232, 65}, {"LRSknTankMatItem", 408, 232, 169}},
    {102, {"LRMatText", 336, 248, 65}, {"LRMatItem", 408, 248, 169}, {"LRSknMatText", 336, 248, 65}, {"LRSknMatItem", 408, 248, 169}},
    {283, {"LRCapaText", 8, 284, 65}, {"LRCapaItem", 80, 284, 113}, {}, {}},
    {267, {"LRStartPresText", 8, 300, 65}, {"LRStartPresItem", 80, 300, 113}, {}, {}},
    {268, {"LREndPresText", 8, 316, 65}, {"LREndPresItem", 80, 316, 113}, {}, {}},
    {269, {"LRConsumText", 8, 332, 65}, {"LRConsumItem", 80, 332, 113}, {}, {}},
};

// The four user rows stand 16 apart and line up with the gas rows of kSheetRows, at tops 284 to
// 332.
constexpr int kUserItemTops[] = {284, 300, 316, 332};
// The eight trip user rows stand 24 apart, starting at 31.
constexpr int kTripItemTops[] = {31, 55, 79, 103, 127, 151, 175, 199};

// The fixed line drawing of a dive (241 x 145): a surface line with one square descent
// (scuba) or three narrow V-shaped descents (skin dive). The sheet's times, depths and stop stand
// around it, so every line keeps to the gaps between those items: the surface runs above the
// row of "Time In", "Ave. Depth" and "Time Out"; the scuba dive goes down left of the average
// depth, along the bottom above the dive time and up right of it; the skin dives go down in the
// gaps on either side of the average depth.
QImage diveDrawing(bool skin) {
    QImage image(241, 145, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(Qt::gray, 2));
    if (skin) {
        // The drawing stands at 40, 96 on the skin-dive sheet.
        p.drawLine(0, 8, 240, 8);
        p.setPen(QPen(QColor(150, 170, 220), 2));
        // Each skin dive is a V from the surface at y 8 down to its bottom point and back. The
        // right end mirrors the left about the bottom x: right = 2 * bottom x - left, so {51, 60,
        // 89} rises back to 69.
        const int dives[][3] = {{51, 60, 89}, {155, 161, 59}, {168, 174, 59}}; // left, bottom x, bottom y
        for (const auto& d : dives) {
            const int right = d[1] + (d[1] - d[0]);
            p.drawLine(d[0], 8, d[1], d[2]);
            p.drawLine(d[1], d[2], right, 8);
        }
    } else {
        // The drawing stands at 32, 88 on the scuba sheet.
        p.drawLine(0, 12, 240, 12);
        p.setPen(QPen(QColor(150, 170, 220), 2));
        // The scuba dive is one square: down at x 68 to y 90, across to x 184, and up again to the
        // surface at y 12.
        p.drawLine(68, 12, 68, 90);
        p.drawLine(68, 90, 184, 90);
        p.drawLine(184, 90, 184, 12);
    }
    p.end();
    return image;
}

} // namespace

// A value item uses the form font (the cell height), a 2-unit margin and a see-through background.
// It is registered under name for FindItem, and its height is 17 unless given.
TLRItem* TPrForm::AddValue(TLRSubPanel& panel, const char* name, int left, int top, int width, int height) {
    auto* item = panel.Add<TLRItem>();
    item->SetBounds(left, top, width, height);
    item->Font = formFont_;
    item->Margin = 2;
    item->Transparent = true;
    Name(name, item);
    return item;
}

// A label takes its text from the message catalogue only when captionId is non-zero; word gaps are
// 5 units.
TLRVariableText* TPrForm::AddLabel(TLRSubPanel& panel, const char* name, int left, int top, int width,
                                   int captionId, int height) {
    auto* item = panel.Add<TLRVariableText>();
    item->SetBounds(left, top, width, height);
    item->Font = formFont_;
    item->WordSpace = 5;
    item->Transparent = true;
    if (captionId) item->Text = data_.GetMessage(captionId);
    Name(name, item);
    return item;
}

// A frame has no font or text. SetAll gives all four sides one style, and callers may then set a
// single side, as the title rules do.
TLRItem* TPrForm::AddFrame(TLRSubPanel& panel, const char* name, int left, int top, int width, int height,
                           TLRLineStyle style) {
    auto* item = panel.Add<TLRItem>();
    item->SetBounds(left, top, width, height);
    item->Transparent = true;
    item->Lines.SetAll(style);
    Name(name, item);
    return item;
}

// A memo is always 577 x 104, the size of the outline frames drawn under it. It uses memoFont_, so
// with Leading 0 its line step is the memo font's character size. It wraps inside margins of 5, 2,
// 2 and 2.
TLRVariableTextR* TPrForm::AddMemo(TLRSubPanel& panel, const char* name, int left, int top) {
    auto* memo = panel.Add<TLRVariableTextR>();
    memo->SetBounds(left, top, 577, 104);
    memo->Font = memoFont_;
    memo->LeftMargin = 5;
    memo->TopMargin = 2;
    memo->RightMargin = 2;
    memo->BottomMargin = 2;
    memo->CharSpace = 0;
    memo->Leading = 0;
    memo->WordSpace = 5;
    memo->WordWrap = true;
    memo->Transparent = true;
    Name(name, memo);
    return memo;
}

// After these calls every template and the LRAlbImage, LRAlbItem and LRGraphImage pointers exist;
// PrAlbum.cpp and PrintNextItem rely on them.
void TPrForm::BuildLayout() {
    BuildHeader();
    BuildTitles();
    BuildSheets();
    BuildTrip();
    BuildPictures();
    // This is the blank template PrintNextItem gives a slot that takes no item.
    LRBrankSubPanel = std::make_unique<TLRSubPanel>(593, 2);
}

void TPrForm::BuildHeader() {
    LRHeaderSubPanel = std::make_unique<TLRSubPanel>(592, 57);
    auto* title = LRHeaderSubPanel->Add<TLRItem>();
    title->SetBounds(107, 8, 480, 33);
    title->Alignment = taRightJustify;
    title->Font.Name = QStringLiteral("Arial");
    title->Font.Bold = true;
    // A positive height is a cell height, the same convention as formFont_ after its sign flip.
    title->Font.Height = 25;
    title->Font.Color = Qt::blue;
    title->Transparent = true;
    title->Text = data_.GetMessage(catalogue::kMsgProductName);
    Name("LRTitleItem", title);
}

void TPrForm::BuildTitles() {
    // The plain title puts date and location side by side over a single rule.
    LRTitleSubPanel = std::make_unique<TLRSubPanel>(593, 35);
    AddValue(*LRTitleSubPanel, "LRDateItem", 0, 8, 185);
    AddValue(*LRTitleSubPanel, "LRLocItem", 184, 8, 405);
    auto* rule = AddFrame(*LRTitleSubPanel, "LRLineItem", 0, 26, 593, 3, lsNone);
    // All sides are set to lsNone first, so only the top edge draws, giving one rule at y 26.
    rule->Lines.Top = lsSingle;

    // The "L" title stacks the date at top -1 above a full-width location that is underlined.
    LRTitleSubPanelL = std::make_unique<TLRSubPanel>(593, 35);
    AddValue(*LRTitleSubPanelL, "LRDateItemL", 0, -1, 185);
    auto* loc = AddValue(*LRTitleSubPanelL, "LRLocItemL", 0, 15, 588);
    loc->Lines.Bottom = lsSingle;
}

void TPrForm::BuildSheets() {
    LRJournalSubPanel = std::make_unique<TLRSubPanel>(592, 465);
    LRSknJournalSubPanel = std::make_unique<TLRSubPanel>(592, 465);
    TLRSubPanel& scuba = *LRJournalSubPanel;
    TLRSubPanel& skin = *LRSknJournalSubPanel;

    // Both sheets get the same outer frame around their 592 x 465 area.
    AddFrame(scuba, "LRCircleItem", 0, 0, 592, 465, lsSingle);
    AddFrame(skin, "LRCircleItem2", 0, 0, 592, 465, lsSingle);
    auto* scubaImage = scuba.Add<TLRImage>();
    // This position matches the placement noted inside diveDrawing, so the drawn lines fall
    // between the time and depth items.
    scubaImage->SetBounds(32, 88, 265, 121);
    scubaImage->SetPicture(diveDrawing(false));
    Name("LRDiveImage1", scubaImage);
    auto* skinImage = skin.Add<TLRImage>();
    skinImage->SetBounds(40, 96, 273, 121);
    skinImage->SetPicture(diveDrawing(true));
    Name("LRDiveImage2", skinImage);
    // The half-line boxes enclose the user rows: at x 200 on the scuba sheet around items from
    // 208, and at x 8 on the skin sheet around items from 16.
    AddFrame(scuba, "LRUArtCircleItem", 200, 282, 385, 68, lsHalf);
    AddFrame(skin, "LRItem30", 8, 282, 385, 68, lsHalf);
    // These outlines match the memos added at 8, 355 and 6, 355 further down.
    AddFrame(scuba, "LROutLine", 8, 355, 577, 104, lsSingle);
    AddFrame(skin, "LRItem31", 6, 355, 577, 104, lsSingle);

    // Each table row adds up to four items, and each is registered under its own name.
    for (const SheetRow& row : kSheetRows) {
        if (row.scubaLabel.name)
            AddLabel(scuba, row.scubaLabel.name, row.scubaLabel.left, row.scubaLabel.top, row.scubaLabel.width,
                     row.caption);
        if (row.scubaValue.name)
            AddValue(scuba, row.scubaValue.name, row.scubaValue.left, row.scubaValue.top, row.scubaValue.width);
        if (row.skinLabel.name)
            AddLabel(skin, row.skinLabel.name, row.skinLabel.left, row.skinLabel.top, row.skinLabel.width,
                     row.caption);
        if (row.skinValue.name)
            AddValue(skin, row.skinValue.name, row.skinValue.left, row.skinValue.top, row.skinValue.width);
    }
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i + 1);
        // The temporary name string lives through the call, and Name copies it into the map's
        // std::string key. The resulting names are 1-based, such as LRUArt1Item.
        AddValue(scuba, ("LRUArt" + n + "Item").c_str(), 208, kUserItemTops[i], 137);
        AddValue(scuba, ("LRUArtCont" + n + "Item").c_str(), 352, kUserItemTops[i], 225);
        AddValue(skin, ("LRSknUArt" + n + "Item").c_str(), 16, kUserItemTops[i], 137);
        AddValue(skin, ("LRSknUArtCont" + n + "Item").c_str(), 160, kUserItemTops[i], 225);
    }
    AddMemo(scuba, "LRMemoText", 8, 355);
    AddMemo(skin, "LRSknMemoText", 6, 355);
}

void TPrForm::BuildTrip() {
    LRTravelTitleSubPanel = std::make_unique<TLRSubPanel>(593, 33);
    // The trip title has no caption id; its text is filled in per trip, in a taller 20-unit label.
    AddLabel(*LRTravelTitleSubPanel, "LRTravelTitle", 8, 6, 577, 0, 20);
    auto* bar = AddFrame(*LRTravelTitleSubPanel, "LRTravelTitleUnderBar", 8, 25, 577, 5, lsNone);
    // Only the top edge draws, as a double rule under the title.
    bar->Lines.Top = lsDouble;

    LRTravelSubPanel = std::make_unique<TLRSubPanel>(593, 333);
    TLRSubPanel& sheet = *LRTravelSubPanel;
    AddLabel(sheet, "LRTravelTerm", 8, 7, 577);
    for (int i = 0; i < 8; ++i) {
        const std::string n = std::to_string(i + 1);
        // Both trip columns are labels (TLRVariableText), so ItemText reaches them through its
        // second cast.
        AddLabel(sheet, ("LRTravelUA" + n).c_str(), 8, kTripItemTops[i], 249);
        AddLabel(sheet, ("LRTravelUAC" + n).c_str(), 272, kTripItemTops[i], 313);
    }
    AddFrame(sheet, "LRTravelMemoOutline", 8, 223, 577, 104, lsSingle);
    AddMemo(sheet, "LRTravelMemo", 8, 223);
}

void TPrForm::BuildPictures() {
    LRGraphSubPanel = std::make_unique<TLRSubPanel>(592, 281);
    LRGraphImage = LRGraphSubPanel->Add<TLRImage>();
    // The graph picture is stretched over the panel width, below an 11-unit gap.
    LRGraphImage->SetBounds(0, 11, 592, 259);
    LRGraphImage->Stretch = true;
    Name("LRGraphImage", LRGraphImage);

    LRAlbumSubPanel = std::make_unique<TLRSubPanel>(592, 193);
    // These lefts match kAlbumLefts in PrAlbum.cpp. SetAlbumRow restores them before each fit,
    // because FitAlbumImage shifts Left.
    constexpr int lefts[] = {0, 206, 408};
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i + 1);
        LRAlbImage[i] = LRAlbumSubPanel->Add<TLR24DIBImage>();
        LRAlbImage[i]->SetBounds(lefts[i], 11, kAlbumBoxWidth, kAlbumBoxHeight);
        Name(("LRAlbImage" + n).c_str(), LRAlbImage[i]);
        // The caption sits under the 138-high box (11 + 138 = 149), at 163, and is centred across
        // the box width of 185.
        LRAlbItem[i] = AddValue(*LRAlbumSubPanel, ("LRAlbItem" + n).c_str(), lefts[i], 163, 185);
        LRAlbItem[i]->Alignment = taCenter;
    }
}
