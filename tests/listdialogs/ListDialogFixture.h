#pragma once
// A program folder with a common-data record open, as the main window opens one around each
// list dialog, and helpers that answer the text entry and move dialogs.
#include "common/Qncommon.h"
#include "morvane/editors/UConfMove.h"
#include "morvane/editors/UconfEdit.h"
#include "platform/sys/Codepage.h"
#include "platform/sys/gui/Shell.h"
#include "support/BoxScript.h"
#include "support/TempFolders.h"

#include <QListWidget>
#include <QLineEdit>
#include <filesystem>
#include <memory>

namespace listtest {

class ListDialogTest : public testsupport::TempFolderTest {
protected:
    void SetUp() override {
        sys::setAnsiCodePage(1252);
        shell::setUrlOpenerAvailable(true); // help can be shown: no notice
        record = std::make_unique<CommonData>(4, 1033);
        _QuenCommonData = record.get();
        conf = record->UserConfFolder;
        std::filesystem::create_directories(conf);
    }
    void TearDown() override {
        _QuenCommonData = nullptr;
        sys::setAnsiCodePage(0);
    }
    std::string file(const std::string& name) const { return testsupport::readFile(conf + "/" + name); }
    void put(const std::string& name, const std::string& bytes) const { testsupport::writeFile(conf + "/" + name, bytes); }

    std::unique_ptr<CommonData> record;
    std::string conf;
};

// Answers the next text entry with `text` (OK) and notes its caption.
inline std::function<int(QDialog&)> answerText(const QString& text, QString* caption = nullptr) {
    return [text, caption](QDialog& d) {
        auto& edit = dynamic_cast<TFormUConfEdit&>(d);
        if (caption) *caption = edit.windowTitle();
        edit.EditContent->setText(text);
        edit.BtnOkClick();
        return edit.result();
    };
}

// Picks the row of the move dialog whose text is `target` and notes the rows offered.
inline std::function<int(QDialog&)> answerMove(const QString& target, QStringList* offered = nullptr) {
    return [target, offered](QDialog& d) {
        auto& move = dynamic_cast<TFormUConfMove&>(d);
        for (int i = 0; i < move.LBoxDest->count(); ++i) {
            if (offered) offered->append(move.LBoxDest->item(i)->text());
            if (move.LBoxDest->item(i)->text() == target) move.LBoxDest->setCurrentRow(i);
        }
        move.BtnOkClick();
        return move.result();
    };
}

} // namespace listtest
