// The window side of the exchange import: boxes, the title prompt and the message loop.
#include "common/Localestring.h"
#include "morvane/transfer/ExchangeFormat.h"
#include "morvane/transfer/ExportLogs.h"
#include "morvane/transfer/ImportExchange.h"
#include "morvane/transfer/ImportSession.h"
#include "platform/sys/gui/CodePageEntry.h"
#include "platform/sys/gui/DialogService.h"
#include "platform/sys/gui/MessageBoxService.h"
#include "platform/sys/gui/Pump.h"

#include <QInputDialog>
#include <QLineEdit>

int ImportExchangeFolder(TImportSession& session, const std::string& folder, db::TTable& logTable,
                         db::TTable& travelTable, QWidget* owner) {
    using namespace exchange;
    TExchangeImport import(session, logTable, travelTable);
    const QString caption = LocaleText(impmsg::Caption);
    import.Box = [&](int, const std::string& text, unsigned flags) {
        return msgbox::show(QString::fromStdString(text), caption, flags, owner);
    };
    import.Pump = [] { pump::pumpMessages(); };
    // Progress and messages go to the import dialog's copy window.
    import.SetMessage = session.Ui().Text;
    import.SetProgress = session.Ui().ProgressAt;
    import.AskTitle = [&](int promptId, const std::string& proposed) -> std::optional<std::string> {
        QInputDialog box(owner);
        box.setWindowTitle(caption);
        QString prompt = LocaleText(promptId);
        prompt.replace(QStringLiteral("%d"), QString::number(kTripTitleWidth));
        box.setLabelText(prompt);
        box.setTextValue(QString::fromStdString(proposed));
        // The title is stored in the code page, 40 bytes at most: typing is held to that.
        if (auto* edit = box.findChild<QLineEdit*>()) codepage::LimitTyping(edit, kTripTitleWidth);
        if (dialogs::exec(box) != dialogs::mrOk) return std::nullopt;
        return box.textValue().toStdString();
    };
    const int result = import.ReadExchangeFile(folder);
    import.ShowReport();
    return result;
}
