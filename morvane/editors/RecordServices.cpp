/*
 * Each service asks the open record through _QuenCommonData when that pointer is set, and
 * otherwise falls back to the user's locale catalogue and language font. Help has no fallback, so
 * ShowHelp and CloseHelp do nothing while no record is open.
 */
#include "morvane/editors/RecordServices.h"

#include "common/Localestring.h"
#include "platform/sys/Locale.h"
#include "platform/sys/gui/MessageBoxService.h"

#include <QWidget>

namespace recordsvc {

QString Text(int id) { return _QuenCommonData ? _QuenCommonData->GetMessage(id) : LocaleText(id); }

void ApplyFont(QWidget& widget) {
    QFont font = widget.font();
    if (_QuenCommonData) _QuenCommonData->ApplyFont(font);
    else ApplyLanguageFont(font, sys::userLocaleId());
    widget.setFont(font);
}

int ShowMessage(int textId, int captionId, QWidget* owner) {
    if (_QuenCommonData) return _QuenCommonData->ShowMessage(textId, captionId, owner);
    // Without a record, the box is built here as a warning with one OK button, and its result is
    // whatever msgbox::show returns.
    return msgbox::show(LocaleText(textId), LocaleText(captionId), msgbox::MB_OK | msgbox::MB_ICONWARNING, owner);
}

bool ShowErrorCode(int code, int captionId) { return ShowErrorCodeMessage(_QuenCommonData, code, captionId, nullptr); }

void ShowHelp(const std::string& topic) {
    if (_QuenCommonData) _QuenCommonData->ShowHelp(topic.c_str());
}

void CloseHelp() {
    if (_QuenCommonData) _QuenCommonData->CloseHelp();
}

QString EntryCaption(const QString& button, const QString& label) {
    // Example: button "Add" and label "Item" give "Add - [Item]".
    return button + QStringLiteral(" - [") + label + QStringLiteral("]");
}

} // namespace recordsvc
