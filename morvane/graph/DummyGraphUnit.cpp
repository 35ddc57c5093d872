/*
 * Draws the log graph pictures off screen and saves them as BMP files in a work folder. The
 * constructor builds a picture-sized chart with eight depth line series followed by eight
 * temperature point series, then dresses it from the user settings. Callers clear the slots with
 * ResetSeries and switch on one slot per log with AddSeriesTitles. They then save one log's
 * picture with SaveGraph or all slots together with SaveAllGraph.
 */
#include "morvane/graph/DummyGraphUnit.h"

#include "common/Localestring.h"
#include "common/Qncommon.h"
#include "morvane/graph/GraphAxes.h"
#include "morvane/graph/GraphUnit.h"
#include "morvane/settings/GraphLook.h"
#include "platform/chart/Chart.h"
#include "platform/sys/FileNames.h"
#include "platform/sys/Folders.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/Locale.h"

#include <QPainter>
#include <cstdio>
#include <stdexcept>

TDummyGraphForm::TDummyGraphForm(QWidget* owner, const TMemIniFile& userCnf, int lcid, const std::string& programDir)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint) {
    // A negative lcid takes the program's locale when AppLocale is set, otherwise the user's
    // locale.
    if (lcid < 0) lcid = AppLocale ? AppLocale->Lcid : sys::userLocaleId();
    const std::string top = programDir.empty() ? sys::programDir() : programDir;
    // The Work folder is looked up without regard to letter case.
    WorkDir = sys::resolveNoCase(top + "/Work");
    // Lets the form render its chart without ever appearing on screen.
    setAttribute(Qt::WA_DontShowOnScreen);
    QFont f = font();
    ApplyLanguageFont(f, lcid);
    setFont(f);
    resize(kPictureWidth, kPictureHeight);

    PrintChart = new TChart(this);
    PrintChart->setGeometry(0, 0, kPictureWidth, kPictureHeight);
    graph::DressProfileChart(*PrintChart);
    PrintChart->BackImageInside = true;
    PrintChart->Chart3DPercent = 3;
    // Pictures are never zoomed.
    PrintChart->AllowZoom = false;
    PrintChart->AllowPanning = pmNone;
    // All depth series are added before any temperature series, so the chart holds depth 1 to 8 at
    // indexes 0 to 7 and temperature 1 to 8 at 8 to 15; SaveAllGraph finds them by pointer, not by
    // index.
    for (int s = 0; s < kSlots; ++s) {
        DepthSeries[s] = PrintChart->AddSeries<TLineSeries>();
        DepthSeries[s]->Title = QStringLiteral("DepthSeries%1").arg(s + 1);
    }
    for (int s = 0; s < kSlots; ++s) {
        WaterSeries[s] = PrintChart->AddSeries<TPointSeries>();
        WaterSeries[s]->Title = QStringLiteral("WaterSeries%1").arg(s + 1);
        WaterSeries[s]->VertAxis = TChartSeries::aRightAxis;
        WaterSeries[s]->Style = TPointSeries::psDiamond;
        WaterSeries[s]->HorizSize = 2;
        WaterSeries[s]->VertSize = 2;
    }

    std::vector<graph::GraphSlotSeries> slotSeries;
    // Each slot pairs its depth and temperature series, so the look is applied per log.
    for (int s = 0; s < kSlots; ++s) slotSeries.push_back({DepthSeries[s], WaterSeries[s]});
    graph::ApplyGraphLook(*PrintChart, graph::ReadGraphLook(userCnf),
                          graph::GradientWallAllowed(GraphForm != nullptr, top), lcid, slotSeries);
}

TDummyGraphForm::~TDummyGraphForm() = default;

void TDummyGraphForm::ResetSeries() {
    for (int s = 0; s < kSlots; ++s) {
        for (TChartSeries* series : {static_cast<TChartSeries*>(DepthSeries[s]), static_cast<TChartSeries*>(WaterSeries[s])}) {
            series->Title = QStringLiteral(" ");
            series->Active = false;
        }
    }
    // After this, AddSeriesTitles fills the slots from 0 again.
    SeriesCount = 0;
}

void TDummyGraphForm::AddSeriesTitles(const QString& depthTitle, const QString& waterTitle) {
    if (SeriesCount < 0 || SeriesCount >= kSlots) return; // the caller never passes eight logs
    DepthSeries[SeriesCount]->Title = depthTitle;
    WaterSeries[SeriesCount]->Title = waterTitle;
    DepthSeries[SeriesCount]->Active = true;
    WaterSeries[SeriesCount]->Active = true;
    ++SeriesCount;
}

QImage TDummyGraphForm::Picture() { return PrintChart->RenderToImage(QSize(kPictureWidth, kPictureHeight)); }

void TDummyGraphForm::SavePicture(const std::string& name) {
    const std::string path = WorkDir + "/" + name;
    const QImage image = Picture();
    // A null render or a failed save throws an exception; no error code is returned.
    if (image.isNull() || !image.save(QString::fromStdString(path), "BMP"))
        throw std::runtime_error("Cannot write the picture " + path);
}

void TDummyGraphForm::SaveGraph(int logId) {
    // The legend stays hidden after this until SaveAllGraph shows it again.
    PrintChart->Legend.Visible = false;
    char name[32];
    std::snprintf(name, sizeof name, "Graph%d.bmp", logId);
    SavePicture(name);
}

void TDummyGraphForm::SaveAllGraph() {
    if (SeriesCount > 1) {
        // The legend lists the series in list order: each log's date, then its label.
        for (int s = 0; s < kSlots; ++s) {
            // Trace: starting from depth 1..8 followed by temperature 1..8, slot 0 ends at indexes
            // 0 and 1, slot 1 at 2 and 3, and so on until all sixteen are interleaved. Once they
            // are interleaved, later calls move nothing.
            PrintChart->MoveSeries(PrintChart->SeriesIndex(DepthSeries[s]), 2 * s);
            PrintChart->MoveSeries(PrintChart->SeriesIndex(WaterSeries[s]), 2 * s + 1);
        }
    }
    PrintChart->Legend.Visible = true;
    SavePicture("GraphAll.bmp");
}
