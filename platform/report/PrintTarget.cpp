/*
 * Turns one print request into a page sink. Choose reads the printer state and then either runs
 * the printer dialog or loops the save dialog until a PDF file is settled. It keeps either a
 * printer sink or a PDF sink, plus the chosen file in the PDF case. Name, ToFile and Sink report
 * what the last Choose left, so Choose must come first.
 */
#include "platform/report/PrintTarget.h"

#include "platform/report/Printers.h"
#include "platform/sys/gui/DialogService.h"
#include "platform/sys/gui/MessageBoxService.h"

#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <stdexcept>

namespace report {
namespace {

constexpr const char* kPdfSuffix = ".pdf";

// A file name made of the document's name, without the characters a file name cannot hold.
QString fileNameOf(const QString& documentName) {
    // Blanks are trimmed and slashes become underscores, so " a/b " gives "a_b.pdf", and an empty
    // or all-blank name gives "Print.pdf".
    QString name = documentName.trimmed();
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    if (name.isEmpty()) name = QStringLiteral("Print");
    return name + QLatin1String(kPdfSuffix);
}

QString documentsFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when the platform gives no documents folder or names one that
    // does not exist.
    if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
    return folder;
}

} // namespace

TPrintTarget::TPrintTarget(QPrinter& printer) : printer_(printer) {}

TPrintTarget::~TPrintTarget() = default;

bool TPrintTarget::Choose(QPrintDialog& dialog, QWidget* parent, const QString& caption, const QString& documentName,
                          const QString& replaceQuestion) {
    // Cleared first, so a cancelled or throwing Choose leaves no earlier sink behind; Sink then
    // throws until a later Choose succeeds.
    sink_.reset();
    file_.clear();
    switch (PrinterState()) {
    case TPrinterState::Unusable: throw EPrinter("Default printer is not found.");
    case TPrinterState::Usable:
        if (dialogs::exec(dialog) != QDialog::Accepted) return false;
        sink_ = std::make_unique<TLRPrinterSink>(printer_);
        return true;
    case TPrinterState::None: break;
    }
    QString offered = QDir(documentsFolder()).filePath(fileNameOf(documentName));
    for (;;) {
        const QString typed = dialogs::getSaveFileName(parent, caption, offered, QStringLiteral("PDF (*.pdf)"), false,
                                                       QStringLiteral("pdf"));
        // An empty name means the dialog was cancelled; file_ and sink_ stay cleared.
        if (typed.isEmpty()) return false;
        // The suffix is added before the existence check, so the question names the file actually
        // written: "Red Sea 2.5" is checked as "Red Sea 2.5.pdf".
        const QString file = PdfFileName(typed);
        if (QFileInfo::exists(file)) {
            QString question = replaceQuestion;
            question.replace(QLatin1String("%s"), QDir::toNativeSeparators(file));
            if (msgbox::show(question, caption, msgbox::MB_YESNO | msgbox::MB_ICONWARNING, parent) != msgbox::IDYES) {
                // On No the dialog reopens offering the suffixed name.
                offered = file;
                continue;
            }
        }
        file_ = file;
        break;
    }
    sink_ = std::make_unique<TLRPdfSink>(file_);
    return true;
}

QString TPrintTarget::PdfFileName(const QString& name) {
    // "Report.PDF" is kept as given, but a bare ".pdf" has an empty base name and becomes
    // ".pdf.pdf".
    if (name.endsWith(QLatin1String(kPdfSuffix), Qt::CaseInsensitive) && QFileInfo(name).completeBaseName().size() > 0)
        return name;
    return name + QLatin1String(kPdfSuffix);
}

QString TPrintTarget::Name() const {
    if (ToFile()) return file_;
    // A printer dialog may also have sent the pages to a file.
    if (printer_.outputFormat() == QPrinter::PdfFormat && !printer_.outputFileName().isEmpty())
        return printer_.outputFileName();
    return printer_.printerName();
}

TLRPagedSink& TPrintTarget::Sink() {
    // Reached when no Choose has returned true since the last reset.
    if (!sink_) throw std::logic_error("print target: nothing chosen");
    return *sink_;
}

} // namespace report
