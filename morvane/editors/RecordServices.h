#pragma once
// The texts, font, boxes and help of the dialogs that run inside an open common-data record
// (the item-list dialogs): all come from the record _QuenCommonData points to, and from the
// user's own language when no record is open.
#include "common/Qncommon.h"

#include <QString>
#include <string>

class QWidget;

namespace recordsvc {

// Catalogue text of id.
QString Text(int id);
// The record's language font on the widget.
void ApplyFont(QWidget& widget);
// A warning box with OK: text and caption from the catalogue.
int ShowMessage(int textId, int captionId, QWidget* owner);
// The message of a settings or file error code with the given caption; false when one was shown.
bool ShowErrorCode(int code, int captionId);
void ShowHelp(const std::string& topic);
void CloseHelp();

// Button caption + " - [" + label caption + "]": the caption of the entry and move dialogs.
QString EntryCaption(const QString& button, const QString& label);

} // namespace recordsvc
