/*
 * Drives the watch-user dialogs through their widgets and checks the files they leave behind. The
 * add form picks add or rename by whether the id is already in the register, limits names to 20
 * characters and raises the count only when adding. The delete form changes only its lists until
 * OK, which rewrites the register from the remaining entries. The interface form reads and stores
 * the device and serial port in QUENTARO.INI.
 */
#include "morvane/transfer/ProfIF.h"
#include "morvane/transfer/RecongAdd.h"
#include "morvane/transfer/RecongDel.h"
#include "morvane/transfer/RecongFile.h"
#include "pellivar/Pellivar.h"
#include "platform/sys/gui/DialogService.h"
#include "support/TempFolders.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

using testsupport::readFile;
using testsupport::writeFile;

namespace {

class RecongFormsTest : public testsupport::TempFolderTest {
protected:
    // The forms look for the register under the program folder; the file name here is upper case.
    std::string userConf = folders.programDir() + "/USERCONF";
    std::string path = userConf + "/RECONG.IND";
    // The diver list as the caller's list loader gives it.
    std::vector<std::string> divers;
    // Checks that the form asks for at most 1000 lines, then returns the divers the test has set.
    TFormRecongAdd::LineLoader loader = [this](const std::string&, int max) {
        EXPECT_EQ(max, 1000);
        return divers;
    };
};

TEST_F(RecongFormsTest, ANewWatchIsAddedAndCounted) {
    writeFile(path, "[Config]\r\nCount=4\r\n");
    divers = {"Anna", "A diver name far longer than twenty"};
    // Id 1f is not in the register, so the form adds, shows the stored count 4 and an empty name,
    // and keeps OK disabled.
    TFormRecongAdd form(nullptr, "1f", 0, loader);
    EXPECT_EQ(form.State(), TFormRecongAdd::StateAdd);
    EXPECT_EQ(form.Count(), 4);
    EXPECT_TRUE(form.EdtRecongName->text().isEmpty());
    EXPECT_FALSE(form.BtnOk->isEnabled());
    EXPECT_TRUE(form.BBtnDown->isEnabled());

    form.LbxDiverName->setCurrentRow(1);
    // Copying the selected diver keeps only its first 20 characters.
    form.BBtnDown->click();
    EXPECT_EQ(form.EdtRecongName->text(), QStringLiteral("A diver name far lon"));
    form.BtnOk->click();
    EXPECT_EQ(form.result(), dialogs::mrOk);
    // Adding stores the count plus one: 4 becomes 5.
    EXPECT_EQ(recong::ReadCount(path), 5);
    EXPECT_EQ(recong::ReadName(path, "1f"), "A diver name far lon");
}

TEST_F(RecongFormsTest, AKnownWatchIsRenamedWithoutCounting) {
    writeFile(path, "[Config]\r\nCount=1\r\n[List]\r\n1f=Bo\r\n");
    // Id 1f is already bound, so the form renames and shows the current name.
    TFormRecongAdd form(nullptr, "1f", 0, loader);
    EXPECT_EQ(form.State(), TFormRecongAdd::StateRename);
    EXPECT_EQ(form.EdtRecongName->text(), QStringLiteral("Bo"));
    EXPECT_FALSE(form.BBtnDown->isEnabled()); // no diver list
    form.EdtRecongName->clear();
    EXPECT_FALSE(form.BtnOk->isEnabled());
    // Typing goes through the edit's validation, one character at a time: 24 typed.
    for (QChar c : QStringLiteral("Carla Maria Smithson-Lee")) form.EdtRecongName->insert(QString(c));
    // Only the first 20 of the 24 characters are accepted.
    EXPECT_EQ(form.EdtRecongName->text(), QStringLiteral("Carla Maria Smithson"));
    form.BtnOk->click();
    // Renaming leaves Count at 1.
    EXPECT_EQ(recong::ReadCount(path), 1);
    EXPECT_EQ(recong::ReadName(path, "1f"), "Carla Maria Smithson");
}

TEST_F(RecongFormsTest, DeletingRewritesTheRegisterOnOkOnly) {
    const std::string before = "[Config]\r\nCount=7\r\n[List]\r\na=Anna\r\nb=\r\nc=Cleo\r\n";
    writeFile(path, before);
    {
        TFormRecongDel form(nullptr);
        ASSERT_EQ(form.LbxRecongName->count(), 3);
        EXPECT_EQ(form.LbxRecongName->item(1)->text(), QString()); // an empty name is listed
        EXPECT_FALSE(form.BtnDel->isEnabled());
        form.LbxRecongName->setCurrentRow(2);
        form.BtnDel->click();
        EXPECT_EQ(form.LbxRecongName->currentRow(), 1); // the last one left
        // Cancel discards the deletion, so the file keeps all three entries and Count=7.
        form.BtnCancel->click();
        EXPECT_EQ(form.result(), dialogs::mrCancel);
    }
    EXPECT_EQ(readFile(path), before);

    TFormRecongDel form(nullptr);
    form.LbxRecongName->setCurrentRow(0);
    form.BtnDel->click();
    // Deleting the first row selects the entry that followed, id b.
    EXPECT_EQ(form.LbxRecongID->item(form.LbxRecongName->currentRow())->text(), QStringLiteral("b"));
    form.BtnOk->click();
    // OK writes the count as the two entries left, not 7 minus one.
    EXPECT_EQ(readFile(path), "[Config]\r\nCount=2\r\n\r\n[List]\r\nb=\r\nc=Cleo\r\n");
}

TEST_F(RecongFormsTest, InterfaceChoiceStoresDeviceAndPort) {
    writeFile(folders.windowsDir() + "/QUENTARO.INI", "[Config]\r\nSerial Port=12\r\n");
    int searches = 0;
    // The search callback runs once while the form is built and again when USB is picked.
    TFormProfIF form(nullptr, 1, 100, true, [&] { ++searches; });
    EXPECT_TRUE(form.RbtnHA->isChecked());
    EXPECT_EQ(form.PortIndex(), 5);
    EXPECT_EQ(searches, 1);
    form.RBtnUSB->click();
    EXPECT_EQ(form.Device(), TFormProfIF::DeviceUsb);
    EXPECT_EQ(searches, 2);
    form.RbtnHA->click();
    form.SetPortIndex(2);
    form.OkButton->click();
    EXPECT_EQ(get_prof_time("Config", "Device", "QUENTARO.INI"), 100);
    // Port index 2 is stored as Serial Port=3, and Device as the 100 given to the constructor.
    EXPECT_EQ(get_prof_int("Config", "Serial Port", 10, "QUENTARO.INI"), 3);
}

TEST_F(RecongFormsTest, IdentityModeCannotChooseTheCable) {
    // With false the form stays on IrDA and locks the cable and port choices, yet OK still writes
    // Device, here 0.
    TFormProfIF form(nullptr, 1, 100, false, [] {});
    EXPECT_TRUE(form.RBtnIrDA->isChecked());
    EXPECT_FALSE(form.RbtnHA->isEnabled());
    EXPECT_FALSE(form.ComRadioPort->isEnabled());
    form.OkButton->click();
    EXPECT_EQ(get_prof_time("Config", "Device", "QUENTARO.INI"), 0); // written, 0 included
}

} // namespace
