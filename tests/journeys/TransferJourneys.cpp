// Export and import as a user on an English and on a Japanese desktop meets them: the result
// of an export whose album holds the user's own linked picture and a missing one, and the
// title prompt of a trip import whose title is taken.
#include "journeys/Journey.h"

#include "common/Localestring.h"
#include "morvane/core/DiveFolder.h"
#include "morvane/formats/AlbumFile.h"
#include "morvane/editors/Albunit.h"
#include "morvane/dialogs/DirSelectUnit.h"
#include "morvane/transfer/ExpUnit.h"
#include "morvane/transfer/ExportLogs.h"
#include "morvane/transfer/ImpUnit.h"
#include "platform/db/Table.h"
#include "platform/sys/Codepage.h"
#include "platform/sys/gui/CodePageEntry.h"
#include "support/TypeText.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

namespace journeys {
namespace {

namespace fs = std::filesystem;
using testsupport::readFile;

class TransferJourneys : public Journey, public ::testing::WithParamInterface<Desktop> {
protected:
    void SetUp() override {
        OnDesktop(GetParam());
        Journey::SetUp();
    }
    static QString filled(int id, int n) { return LocaleText(id).replace(QStringLiteral("%d"), QString::number(n)); }

    // The import dialog on `source`, confirmed.
    void importFrom(const std::string& source) {
        boxes.expectDialog(OnDialog<TImpForm>([source](TImpForm& f) {
            GoToFolder(f.DirectoryListBox, source);
            Click(f.OkButton);
        }));
        boxes.expect(LocaleText(389), msgbox::IDYES);
    }
    std::vector<std::string> tripTitles() {
        db::TTable trips(logDir(), "DiaNx.db");
        trips.Open();
        std::vector<std::string> titles;
        for (trips.First(); !trips.Eof(); trips.Next()) titles.push_back(trips.FieldByName("Title").AsString());
        std::sort(titles.begin(), titles.end());
        return titles;
    }
};

// The title prompt as the user works it: the proposal is looked at, the answer typed by keys,
// and OK clicked. Returns what the box held when OK was clicked.
std::function<int(QDialog&)> answerTitle(const QString& wantPrompt, const QString& wantProposal,
                                         std::optional<QString> typed, QString* held) {
    return OnDialog<QInputDialog>([=](QInputDialog& box) {
        EXPECT_EQ(box.labelText(), wantPrompt);
        auto* edit = box.findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), wantProposal);
        if (typed) {
            // The box is emptied by keys, then the answer typed; what is no plain key comes
            // as the input method commits it.
            TypeInto(edit, QString());
            testsupport::typeText(edit, *typed);
            // What the store cannot keep was refused at the key, and the user is told why.
            auto* notice = box.findChild<QLabel*>(codepage::NoticeName);
            ASSERT_NE(notice, nullptr) << "no notice";
            EXPECT_TRUE(notice->isVisible());
            EXPECT_EQ(notice->text(), LocaleText(catalogue::Added::CharacterCannotBeStored));
        }
        *held = edit->text();
        auto* buttons = box.findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        Click(buttons->button(QDialogButtonBox::Ok));
    });
}

// Five logs exported with albums, one of which has an album holding the user's own picture
// through a link and a picture that is gone: every album step counts, the linked picture
// travels, and the one left out is named in the desktop's language.
TEST_P(TransferJourneys, ExportCountsEveryAlbumAndCarriesTheUsersLinkedPicture) {
    const std::string pictures = folders.makeDir("pictures") + "/";
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(QString::fromStdString(pictures + "kept.jpg"), "JPG"));
    fs::create_symlink(pictures + "kept.jpg", pictures + "linked.jpg");
    const std::string folder = DiveFolderPath(logDir(), book::kAlbumDive);
    std::vector<album::AlbumEntry> items;
    ASSERT_EQ(album::ReadAlbum(album::AlbumFilePath(folder), items), book::kAlbumItems);
    items.push_back({pictures + "linked.jpg", album::MakeAlbumItem(album::KindOwnFile, "linked", "")});
    items.push_back({pictures + "gone.jpg", album::MakeAlbumItem(album::KindOwnFile, "gone", "")});
    ASSERT_EQ(album::WriteAlbum(folder, items), 0);

    const std::string target = folders.makeDir("export");
    ClickLogs({1, 2, 3, 4, 5});
    boxes.expectDialog(OnDialog<TExportForm>([](TExportForm& f) {
        Click(f.JandLandARadioButton);
        Click(f.OkButton);
    }));
    boxes.expectDialog(ChooseFolder(target));
    boxes.expect(QStringLiteral("Dive log count:5\r\nDive album count:5\r\nCSV unit count:5\r\n") +
                 LocaleText(catalogue::Added::AlbumItemsLeftOut).replace("%d", "1"))
        .expect(filled(610, 5));
    Trigger(main()->ActionDataExport);

    const std::string exported = target + "/" + DiveFolderName(1) + "/";
    std::vector<album::AlbumEntry> carried;
    ASSERT_EQ(album::ReadAlbum(album::AlbumFilePath(exported), carried), book::kAlbumItems + 1);
    EXPECT_EQ(carried.back().Path, "pic0003.jpg");
    EXPECT_EQ(fs::symlink_status(exported + "pic0003.jpg").type(), fs::file_type::regular);
    EXPECT_EQ(readFile(exported + "pic0003.jpg"), readFile(pictures + "kept.jpg"));
    if (std::string(GetParam().name) == "Japanese") {
        EXPECT_EQ(LocaleText(catalogue::Added::AlbumItemsLeftOut), QString::fromUtf8("書き出さなかったアルバム項目:%d"));
    }
}

// A trip whose title is taken, imported twice: the prompt holds typing to what the trip table
// can keep, and an answer that would be stored as a title already there is asked again.
TEST_P(TransferJourneys, TripTitlePromptHoldsTypingAndNeverStoresATitleTwice) {
    const std::string source = folders.makeDir("exchange") + "/";
    ASSERT_EQ(book::ExportFromAnotherBook(folders.makeDir("other") + "/", source,
                                          [](exchange::TExchangeExport& exp) {
                                              exp.CurrentTripId = 1;
                                              return exp.WriteTripExport();
                                          }),
              0);
    const QString taken = LocaleText(506);
    const QString copyOf = LocaleText(450);
    // Neither the tick nor the O with macron is held by the desktop's code page.
    const QString typed = QString::fromUtf8("Reise \u2713 \u014Csaka");
    const QString kept = QStringLiteral("Reise  saka");
    const QString counts = LocaleText(612).replace(QStringLiteral("%d"), QStringLiteral("1")).left(8);

    QString held;
    importFrom(source);
    boxes.expectDialog(answerTitle(taken, QString(copyOf).replace("%s", "Trip 1"), typed, &held));
    boxes.expect(LocaleText(481)).expect(counts);
    Trigger(main()->ActionDataImport);
    EXPECT_EQ(held, kept);

    // The same answer again: taken now, so the prompt comes back proposing a copy of it.
    QString again, proposal;
    importFrom(source);
    boxes.expectDialog(answerTitle(taken, QString(copyOf).replace("%s", "Trip 1"), typed, &again));
    boxes.expectDialog(answerTitle(taken, QString(copyOf).replace("%s", kept), std::nullopt, &proposal));
    boxes.expect(LocaleText(481)).expect(counts);
    Trigger(main()->ActionDataImport);
    EXPECT_EQ(again, kept);
    std::vector<std::string> want{QString(copyOf).replace("%s", kept).toStdString(), kept.toStdString(), "Trip 1",
                                  "Trip 2"};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(tripTitles(), want);
}

INSTANTIATE_TEST_SUITE_P(Desktops, TransferJourneys,
                         ::testing::Values(kEnglish, kJapanese),
                         [](const ::testing::TestParamInfo<Desktop>& info) { return std::string(info.param.name); });

} // namespace
} // namespace journeys
