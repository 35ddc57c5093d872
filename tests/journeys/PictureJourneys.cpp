// The pictures of an album as the user takes them out of the program. The album of a log holds a
// JPEG, a file named as a PNG that is no picture at all, and a PNG: the album view shows the two
// pictures, the HTML page shows them each in a file of its own with the middle cell left empty,
// and the print preview of the log sheet shows both. The album editor's Add dialog offers PNG
// pictures, in English and in Japanese.
#include "journeys/Journey.h"

#include "common/Localestring.h"
#include "html/HtmlFixtures.h"
#include "morvane/core/DiveFolder.h"
#include "morvane/editors/AlbEditUnit.h"
#include "morvane/editors/Albunit.h"
#include "morvane/editors/LogEditUnit.h"
#include "morvane/formats/AlbumFile.h"
#include "morvane/graph/html/HTMLUnit.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPixmap>
#include <QPushButton>
#include <QtTest/QTest>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace journeys {
namespace {

namespace fs = std::filesystem;

// Colours no other part of a page or sheet uses, so a picture is told by them.
const QColor kOrange(255, 140, 0);
const QColor kMagenta(230, 0, 230);

// Close enough for a colour that went through JPEG.
bool near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 60;
}

int pixelsNear(const QImage& image, const QColor& colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += near(image.pixelColor(x, y), colour);
    return n;
}

QPushButton* buttonOf(QDialog& d, const QString& text) {
    for (QPushButton* b : d.findChildren<QPushButton*>())
        if (b->isVisibleTo(&d) && b->text().remove(u'&') == text) return b;
    ADD_FAILURE() << d.metaObject()->className() << " has no button " << text.toStdString();
    return nullptr;
}

// The album of the book's album log: a JPEG, a file that is no picture, a PNG.
class PictureJourneys : public Journey {
protected:
    void SetUp() override {
        Journey::SetUp();
        const std::string pictures = folders.makeDir("pictures");
        QImage reef(80, 60, QImage::Format_RGB32);
        reef.fill(kOrange);
        ASSERT_TRUE(reef.save(QString::fromStdString(pictures + "/reef.jpg"), "JPG"));
        testsupport::writeFile(pictures + "/broken.png", "no picture at all");
        QImage pond(60, 80, QImage::Format_ARGB32);
        pond.fill(kMagenta);
        ASSERT_TRUE(pond.save(QString::fromStdString(pictures + "/pond.png"), "PNG"));
        std::vector<album::AlbumEntry> items;
        for (const char* name : {"reef.jpg", "broken.png", "pond.png"})
            items.push_back({pictures + "/" + name,
                             album::MakeAlbumItem(album::KindOwnFile, fs::path(name).stem().string(), "")});
        ASSERT_EQ(album::WriteAlbum(DiveFolderPath(logDir(), book::kAlbumDive), items), 0);
        ClickLogs({book::kAlbumDive});
    }
};

TEST_F(PictureJourneys, TheAlbumViewAndTheHtmlPageShowBothPicturesAndLeaveTheBrokenOneEmpty) {
    Trigger(main()->ActionToggleLogListAndAlbum);
    ASSERT_NE(main()->Album, nullptr);
    ASSERT_EQ(AlbumItemsShown(), 3);
    EXPECT_NE(main()->Album->Clip(0).Picture, albumgrid::Placeholder());
    EXPECT_EQ(main()->Album->Clip(1).Picture, albumgrid::Placeholder());
    EXPECT_EQ(main()->Album->Clip(2).Picture.size(), QSize(60, 80));
    Trigger(main()->ActionToggleLogListAndAlbum);

    const std::string page = folders.makeDir("pages") + "/album.htm";
    boxes.expectDialog(OnDialog<THTMLForm>([](THTMLForm& f) {
        EXPECT_TRUE(f.PictureCheckBox->isChecked()) << "the album is on the page";
        Click(f.SaveButton);
    }));
    boxes.expectFile(QString::fromStdString(page));
    ClickToolButton(main()->ActionFileHTML);

    const std::string html = testsupport::readFile(page);
    const std::string heading = "<B>[" + LocaleText(308).toStdString() + "]</B>";
    const size_t start = html.find(heading);
    ASSERT_NE(start, std::string::npos) << html;
    const std::string album = html.substr(start, html.find("</TABLE>", start) - start);
    EXPECT_EQ(htmltest::imageSources(album), (std::vector<std::string>{"log00001.jpg", "log00002.jpg"}));
    EXPECT_NE(album.find("\t\t<TD><IMG SRC=\"log00001.jpg\" WIDTH=\"192\" ALT=\"reef\"></TD>\r\n"
                         "\t\t<TD></TD>\r\n"
                         "\t\t<TD><IMG SRC=\"log00002.jpg\" WIDTH=\"192\" ALT=\"pond\"></TD>\r\n"),
              std::string::npos)
        << album;
    // What the browser shows in each cell: the item's own picture.
    const struct {
        const char* file;
        QSize size;
        QColor colour;
    } shown[] = {{"log00001.jpg", QSize(80, 60), kOrange}, {"log00002.jpg", QSize(60, 80), kMagenta}};
    for (const auto& s : shown) {
        SCOPED_TRACE(s.file);
        const QImage picture(QString::fromStdString(fs::path(page).parent_path().string() + "/" + s.file), "JPG");
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), s.size);
        EXPECT_TRUE(near(picture.pixelColor(30, 30), s.colour));
    }
}

TEST_F(PictureJourneys, ThePrintPreviewOfTheLogSheetShowsBothPictures) {
    int orange = 0, magenta = 0, pages = 0;
    // The print dialog: Preview, then Cancel once the user has looked.
    boxes.expectDialog([](QDialog& d) {
        ShowModal(d);
        if (QPushButton* preview = buttonOf(d, LocaleText(309))) Click(preview);
        if (QPushButton* cancel = buttonOf(d, LocaleText(catalogue::kMsgCancel))) Click(cancel);
        return FinishModal(d);
    });
    // The preview: every page, one after the other with Next.
    boxes.expectDialog([&](QDialog& d) {
        ShowModal(d);
        QLabel* page = nullptr;
        for (QLabel* label : d.findChildren<QLabel*>())
            if (!label->pixmap().isNull() &&
                (!page || label->pixmap().width() * label->pixmap().height() >
                              page->pixmap().width() * page->pixmap().height()))
                page = label;
        EXPECT_NE(page, nullptr) << "the preview shows no page";
        QPushButton* next = buttonOf(d, LocaleText(316));
        for (qint64 last = 0; page && next && pages < 8;) {
            const QPixmap shown = page->pixmap();
            if (shown.cacheKey() == last) break; // Next on the last page changes nothing
            last = shown.cacheKey();
            const QImage image = shown.toImage();
            orange += pixelsNear(image, kOrange);
            magenta += pixelsNear(image, kMagenta);
            ++pages;
            Click(next);
        }
        if (QPushButton* ok = buttonOf(d, QStringLiteral("OK"))) Click(ok);
        return FinishModal(d);
    });
    ClickToolButton(main()->ActionFilePrintLog);
    EXPECT_GE(pages, 1);
    // Each picture is fitted into a box of 185 x 138 units of the page.
    EXPECT_GT(orange, 5000) << "the JPEG is not on the sheet";
    EXPECT_GT(magenta, 5000) << "the PNG is not on the sheet";
}

// The Add dialog in the user's language: the supported files take in PNG pictures, which are a
// choice of their own too, and the folder's PNG is listed.
struct AddDialogCase {
    const char* language;
    const char* supported;
    const char* png;
};
void PrintTo(const AddDialogCase& c, std::ostream* os) { *os << c.language; }

class AlbumAddDialogJourneys : public Journey, public ::testing::WithParamInterface<AddDialogCase> {
protected:
    void SetUp() override {
        if (std::string(GetParam().language) == "ja") OnDesktop(kJapanese);
        Journey::SetUp();
    }
};

TEST_P(AlbumAddDialogJourneys, TheAddDialogOffersPngPictures) {
    const std::string offered = folders.makeDir("offered");
    QImage pond(60, 80, QImage::Format_RGB32);
    pond.fill(kMagenta);
    ASSERT_TRUE(pond.save(QString::fromStdString(offered + "/pond.png"), "PNG"));
    testsupport::writeFile(offered + "/notes.txt", "not offered");

    ClickLogs({book::kAlbumDive});
    boxes.expectDialog(OnDialog<TLogEditForm>([](TLogEditForm& f) {
        Click(f.AlbEditButton);
        Click(f.OkButton);
    }));
    boxes.expectDialog(OnDialog<TAlbEditForm>([](TAlbEditForm& f) {
        Click(f.AddButton);
        Click(f.CancelButton);
    }));
    QStringList filters, listed;
    boxes.expectDialog([&](QDialog& d) {
        auto* dialog = qobject_cast<QFileDialog*>(&d);
        EXPECT_NE(dialog, nullptr) << d.metaObject()->className();
        if (!dialog) return int(QDialog::Rejected);
        filters = dialog->nameFilters();
        dialog->setDirectory(QString::fromStdString(offered));
        auto* files = dialog->findChild<QListView*>(QStringLiteral("listView"));
        EXPECT_NE(files, nullptr);
        if (!files) return int(QDialog::Rejected);
        // The folder's files come in while the dialog stands.
        const auto names = [files] {
            QStringList out;
            const QAbstractItemModel* model = files->model();
            for (int row = 0; row < model->rowCount(files->rootIndex()); ++row)
                out << model->index(row, 0, files->rootIndex()).data().toString();
            return out;
        };
        (void)QTest::qWaitFor([&] { return names().contains(QStringLiteral("pond.png")); }, 5000);
        listed = names();
        return int(QDialog::Rejected);
    });
    Trigger(main()->ActionFileEdit);

    const AddDialogCase& c = GetParam();
    ASSERT_FALSE(filters.isEmpty());
    EXPECT_EQ(filters.front(), QString::fromUtf8(c.supported));
    EXPECT_TRUE(filters.contains(QString::fromUtf8(c.png))) << filters.join(u'|').toStdString();
    EXPECT_EQ(listed, QStringList{QStringLiteral("pond.png")}) << "the supported files list the PNG alone";
}

const AddDialogCase kAddDialogCases[] = {
    {"en", "Supporting Files (*.bmp *.jpeg *.jpg *.avi *.mpeg *.mpg *.png)", "PNG File (*.png)"},
    {"ja",
     "\xe5\xaf\xbe\xe5\xbf\x9c\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab (*.bmp *.jpeg *.jpg *.avi *.mpeg *.mpg "
     "*.png)", // 対応ファイル
     "PNG \xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab (*.png)"}, // PNG ファイル
};
INSTANTIATE_TEST_SUITE_P(Desktops, AlbumAddDialogJourneys, ::testing::ValuesIn(kAddDialogCases),
                         [](const auto& info) { return std::string(info.param.language); });

} // namespace
} // namespace journeys
