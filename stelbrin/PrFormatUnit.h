#pragma once
// TPrForm: the report behind the log and trip print. It is never shown; it carries a report of
// one A4 portrait page (a header row and eight slot rows) and the sub-panel templates of every
// kind of print item. Each page begins with the header; each slot row takes the next print item
// whose sub-panel still fits below what the page holds (a title only together with the item
// after it), so items flow top-down from page to page in list order and an item that does not
// fit opens the next page. The printer job and the preview drive it page by page through
// LightRep (Print / PreviewImage) after StartRun.
//
// The fillers of the titles and sheets are in PrSheets.cpp, the album rows and pictures in
// PrAlbum.cpp, the construction of the sub-panels in PrLayout.cpp.
#include "common/OutputRecords.h"
#include "platform/report/LRGridPanel.h"
#include "platform/report/LRImage.h"
#include "platform/report/LRItem.h"
#include "platform/report/LRVariableText.h"
#include "platform/report/LightRep.h"
#include "stelbrin/LR24DIBImage.h"
#include "stelbrin/LRVariableTextR.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <array>
#include <map>
#include <memory>
#include <string>

struct CommonData;

// The album row's picture box: the fitted size and the offset from the box's left.
struct AlbumFit {
    int width = 0;
    int height = 0;
    int left = 0;
};
constexpr int kAlbumBoxWidth = 185;
constexpr int kAlbumBoxHeight = 138;
AlbumFit FitToAlbumBox(int width, int height);

// The placeholder for an album picture that cannot be loaded (144 x 108, a question mark).
QImage UnfindBitmap();

class TPrForm {
public:
    // Throws report::EPrinter when printers exist but none can be used, as the printer object
    // does when a report is created.
    explicit TPrForm(const CommonData& data);
    ~TPrForm();
    TPrForm(const TPrForm&) = delete;
    TPrForm& operator=(const TPrForm&) = delete;

    report::TLightRep LightRep;
    report::TLRGridPanel* LRGridPanel = nullptr;
    std::array<report::TLRGridPanel*, 8> SlotRows{};

    std::unique_ptr<report::TLRSubPanel> LRHeaderSubPanel, LRTitleSubPanel, LRTitleSubPanelL, LRJournalSubPanel,
        LRSknJournalSubPanel, LRGraphSubPanel, LRAlbumSubPanel, LRTravelTitleSubPanel, LRTravelSubPanel,
        LRBrankSubPanel;
    report::TLRImage* LRGraphImage = nullptr;
    std::array<TLR24DIBImage*, 3> LRAlbImage{};
    std::array<report::TLRItem*, 3> LRAlbItem{};
    // The loading pictures of the album slots (Image1 to Image3); never printed.
    std::array<QImage, 3> Image;

    // Run state.
    int LogCount = 0;
    const LogStruct* Logs = nullptr;
    const TravelStruct* Trip = nullptr;
    const int* ItemList = nullptr;
    int ItemCount = 0;
    int ItemIndex = 0;
    int PrintableHeight = 0;
    int UsedHeight = 0;
    int LogIndex = -1;
    int AlbumCount = 0;
    int AlbumIndex = 0;

    // The hand-over before every print or preview run; the records and the list stay the
    // caller's and must outlive the run.
    void StartRun(const int* items, int itemCount, const LogStruct* logs, int logCount, const TravelStruct* trip);

    void LRGridPanelPrintPanel(report::TLRGridPanel* sender);
    void LRGridPanelXPrintPanel(report::TLRGridPanel* sender);
    int PrintNextItem(report::TLRGridPanel* slot);
    int GetItemPanelHeight(int code) const;

    // Titles and sheets (PrSheets.cpp).
    int SetLogTitle(const LogStruct* log);
    void SetLogSheet(const LogStruct* log);
    void SetSkinSheet(const LogStruct* log);
    int SetTravelTitle(const TravelStruct* trip);
    int SetTravelSheet(const TravelStruct* trip);

    // Album rows and pictures (PrAlbum.cpp). pairs: picture path, caption; at most three pairs.
    int SetAlbumRow(const QStringList& pairs);
    void FitAlbumImage(TLR24DIBImage* picture);
    QString ConvertJpegToBmp(const QString& path);
    void LoadGraphImage(const QString& path);
    int ReleaseImages();

    // Items by their names ("LRDiverItem"); null for an unknown name.
    report::TLRCustomItem* FindItem(const std::string& name) const;
    QString ItemText(const std::string& name) const;

    const CommonData& Data() const { return data_; }

private:
    // PrLayout.cpp
    void BuildLayout();
    void BuildHeader();
    void BuildTitles();
    void BuildSheets();
    void BuildTrip();
    void BuildPictures();
    report::TLRItem* AddValue(report::TLRSubPanel& panel, const char* name, int left, int top, int width,
                              int height = 17);
    report::TLRVariableText* AddLabel(report::TLRSubPanel& panel, const char* name, int left, int top, int width,
                                      int captionId = 0, int height = 17);
    report::TLRItem* AddFrame(report::TLRSubPanel& panel, const char* name, int left, int top, int width,
                              int height, report::TLRLineStyle style);
    TLRVariableTextR* AddMemo(report::TLRSubPanel& panel, const char* name, int left, int top);
    void Name(const char* name, report::TLRCustomItem* item) { names_[name] = item; }

    // PrSheets.cpp
    void SetText(const std::string& name, const QString& text);
    void FillSheet(const LogStruct& log, bool skin);

    // The album rows of the engine.
    QStringList GatherAlbumRow(int id, bool trip);
    report::TLRSubPanel* PrepareItem(int code);

    const CommonData& data_;
    report::TLRFont formFont_;
    report::TLRFont memoFont_;
    std::map<std::string, report::TLRCustomItem*> names_;
};
