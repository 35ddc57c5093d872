#pragma once
// The hidden form the off-screen graph pictures are drawn on: a chart of exactly the
// pictures' size (692 x 323) with eight depth lines and eight temperature point series,
// dressed from "USER.CNF" like every profile chart. Never shown.
#include <QWidget>
#include <array>
#include <string>

class TChart;
class TLineSeries;
class TPointSeries;
class TMemIniFile;

class TDummyGraphForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSlots = 8;
    static constexpr int kPictureWidth = 692;
    static constexpr int kPictureHeight = 323;

    // lcid -1 takes the program's language; an empty programDir the program folder.
    TDummyGraphForm(QWidget* owner, const TMemIniFile& userCnf, int lcid = -1, const std::string& programDir = {});
    ~TDummyGraphForm() override;

    TChart* PrintChart = nullptr;
    std::array<TLineSeries*, kSlots> DepthSeries{};   // the design's Series1 to Series8
    std::array<TPointSeries*, kSlots> WaterSeries{};  // Series9 to Series16
    int SeriesCount = 0;
    // Where SaveGraph and SaveAllGraph write; the program folder's "Work" unless set.
    std::string WorkDir;

    // Every series titled " " and switched off; no slot in use.
    void ResetSeries();
    // The next slot's depth and temperature series get these titles and are switched on.
    void AddSeriesTitles(const QString& depthTitle, const QString& waterTitle);
    // The picture without legend as "Graph%d.bmp" of the log's ID.
    void SaveGraph(int logId);
    // All slots in one picture with the legend (each log's date, then its label), as
    // "GraphAll.bmp".
    void SaveAllGraph();
    // The chart as the pictures show it.
    QImage Picture();

private:
    void SavePicture(const std::string& name);
};
