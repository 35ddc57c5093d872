#include "morvane/graph/GraphUnit.h"

#include "common/Localestring.h"
#include "common/Qncommon.h"
#include "platform/chart/Chart.h"
#include "platform/db/Table.h"
#include "platform/sys/Locale.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QVBoxLayout>

TGraphForm* GraphForm = nullptr;

namespace {
constexpr int kMsgGraph = 332;
}

TGraphForm::TGraphForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    QFont f = font();
    ApplyLanguageFont(f, AppLocale ? AppLocale->Lcid : sys::userLocaleId());
    setFont(f);
    setWindowTitle(LocaleText(kMsgGraph));
    resize(792, 541);
    setMinimumSize(800, 571);

    auto* layout = new QHBoxLayout(this);
    Graph = new TChart(this);
    Graph->LeftAxis().Inverted = true;
    Graph->Legend.Visible = false;
    layout->addWidget(Graph, 1);

    auto* info = new QWidget(this);
    info->setFixedWidth(217);
    auto* column = new QVBoxLayout(info);
    CurPosPanel = new QLabel(info);
    column->addWidget(CurPosPanel);
    for (int s = 0; s < kSlots; ++s) {
        DepthTable[s] = std::make_unique<db::TTable>();
        WaterTable[s] = std::make_unique<db::TTable>();
        DepthSeries[s] = Graph->AddSeries<TLineSeries>();
        WaterSeries[s] = Graph->AddSeries<TPointSeries>();
        WaterSeries[s]->VertAxis = TChartSeries::aRightAxis;
        auto* panel = new QWidget(info);
        auto* rows = new QVBoxLayout(panel);
        rows->setContentsMargins(2, 2, 2, 2);
        SeriesDate[s] = new QLabel(panel);
        SeriesDayNo[s] = new QLabel(panel);
        lbl_SeriesDecomp[s] = new QLabel(panel);
        SeriesDecomp[s] = new QLabel(panel);
        lbl_SeriesO2Percent[s] = new QLabel(panel);
        SeriesO2Percent[s] = new QLabel(panel);
        SeriesDiveKindImage[s] = new QLabel(panel);
        for (QLabel* l : {SeriesDiveKindImage[s], SeriesDate[s], SeriesDayNo[s], lbl_SeriesDecomp[s], SeriesDecomp[s],
                          lbl_SeriesO2Percent[s], SeriesO2Percent[s]})
            rows->addWidget(l);
        panel->hide();
        SeriesPanel[s] = panel;
        column->addWidget(panel);
    }
    column->addStretch(1);
    layout->addWidget(info);
    setEnabled(false);
}

TGraphForm::~TGraphForm() {
    CloseTables();
    if (GraphForm == this) GraphForm = nullptr;
}

void TGraphForm::CloseTables() {
    for (int s = 0; s < kSlots; ++s) {
        DepthTable[s]->Close();
        WaterTable[s]->Close();
    }
}

void TGraphForm::SetCursorTime(TDateTime t) {
    double lo = 0, hi = 0;
    if (Graph->SeriesCount() > 0) {
        lo = Graph->MinXValue(Graph->BottomAxis());
        hi = Graph->MaxXValue(Graph->BottomAxis());
    }
    if (t < lo) t = lo;
    if (t > hi) t = hi;
    CursorTime = t;
    int h = 0, m = 0, sec = 0, ms = 0;
    db::DecodeTime(t, h, m, sec, ms);
    CurPosPanel->setText(QStringLiteral("%1:%2:%3")
                             .arg(h, 2, 10, QLatin1Char('0'))
                             .arg(m, 2, 10, QLatin1Char('0'))
                             .arg(sec, 2, 10, QLatin1Char('0')));
    Graph->Invalidate();
}

void TGraphForm::SetBackColor(TColor c) { Graph->BackWall.Color = c; }

void TGraphForm::closeEvent(QCloseEvent* event) {
    // Closing only hides the window; it lives for the whole run.
    event->ignore();
    hide();
}

void TGraphForm::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous()) FormHide();
}

void TGraphForm::FormHide() {
    CloseTables();
    UnitMode = 0;
    emit hiddenByUser();
}
