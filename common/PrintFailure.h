#pragma once
// What the print libraries tell the user when a document could not be written: a PDF file gets
// message 529 "File creation failed" with its path, a printer a fixed notice that names it.
// The box has the product name as caption and the error icon, as the printer message 640 has.
#include <QString>

class QWidget;
struct CommonData;

// The text, in the record's language (the user's when there is no record).
QString PrintFailureText(const CommonData* data, bool toFile, const QString& target);
void ShowPrintFailure(const CommonData* data, bool toFile, const QString& target, QWidget* owner = nullptr);
