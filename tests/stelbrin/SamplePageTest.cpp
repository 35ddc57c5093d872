// The sample page through the PDF sink and the preview picture. With MORVANE_REPORT_SAMPLE_DIR
// set, the files stay there as morvane-report-sample.pdf and .png for a look by eye.
#include "SamplePage.h"
#include "report/PdfTools.h"

#include "platform/report/LRPagedSink.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;

TEST(SamplePageTest, RendersToPdfAndPreview) {
    QTemporaryDir temp;
    QString dir = qEnvironmentVariable("MORVANE_REPORT_SAMPLE_DIR", temp.path());
    const QString pdf = QDir(dir).filePath("morvane-report-sample.pdf");
    const QString png = QDir(dir).filePath("morvane-report-sample.png");

    TLightRep rep;
    auto page = testsupport::buildSamplePage(rep);
    TLRPdfSink sink(pdf);
    ASSERT_TRUE(rep.BeginDoc(sink));
    ASSERT_TRUE(rep.Print());
    ASSERT_TRUE(rep.EndDoc());
    rep.BeginPreview();
    QImage preview = rep.PreviewImage(100);
    ASSERT_TRUE(preview.save(png));

    auto info = testsupport::pdfInfo(pdf);
    if (!info) FAIL() << "pdfinfo is not installed: poppler-utils belongs to packages.txt";
    EXPECT_TRUE(info->contains(QRegularExpression("Pages:\\s+1\\n"))) << info->toStdString();
    EXPECT_TRUE(info->contains("(A4)"));
    auto text = testsupport::pdfText(pdf);
    ASSERT_TRUE(text);
    for (const char* expected : {"Morvane Report Sample", "German Channel", "2024/05/04", "Max. Depth",
                                 "school of jacks", "thirty", "ギンガメアジ"})
        EXPECT_TRUE(text->contains(QString::fromUtf8(expected))) << expected << "\n" << text->toStdString();
    // The memo's last sentence does not fit its box.
    EXPECT_FALSE(text->contains("whatever the text")) << text->toStdString();
}
