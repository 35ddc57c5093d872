#pragma once
// Where the pages of a print go. With a system printer the platform's printer dialog chooses it
// and the pages go to that printer. On a system without any printer a PDF file is the printer:
// the user names it through the save dialog of the dialog service, and the pages go into the
// file, which is written aside and renamed into place when the document ends.
//
// The question before an existing file is replaced is asked here, not by the save dialog: the
// dialog gives its default suffix only to a name without any, and would ask about the name as
// typed rather than about the file then written.
#include "platform/report/LRPagedSink.h"

#include <QString>
#include <memory>

class QPrintDialog;
class QPrinter;
class QWidget;

namespace report {

class TPrintTarget {
public:
    explicit TPrintTarget(QPrinter& printer);
    ~TPrintTarget();
    TPrintTarget(const TPrintTarget&) = delete;
    TPrintTarget& operator=(const TPrintTarget&) = delete;

    // Asks the user: `dialog` (on the printer given above) where a printer exists, else the save
    // dialog with `caption` and a file named after `documentName`. The file always ends in
    // ".pdf": a name with any other suffix ("Red Sea 2.5") gets it added, and when the file of
    // that name exists, `replaceQuestion` ("%s" standing for its path) is asked with Yes and No;
    // No brings the save dialog back. False when the user cancelled. Throws EPrinter when
    // printers exist but none can be used.
    bool Choose(QPrintDialog& dialog, QWidget* parent, const QString& caption, const QString& documentName,
                const QString& replaceQuestion);

    bool ToFile() const { return !file_.isEmpty(); }
    // A file name as written: the name given, with ".pdf" added unless it already ends in it
    // (in any letter case).
    static QString PdfFileName(const QString& name);
    // The PDF file, or the printer's name.
    QString Name() const;
    // The chosen printer's or file's sink; valid after a Choose that returned true.
    TLRPagedSink& Sink();

private:
    QPrinter& printer_;
    QString file_;
    std::unique_ptr<TLRPagedSink> sink_;
};

} // namespace report
