#pragma once
// Reads a PDF back through poppler's command-line tools, started with an argument list.
// Empty when the tool is not installed, so a test can skip.
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <optional>

namespace testsupport {

inline std::optional<QString> runPdfTool(const QString& program, const QStringList& args) {
    if (QStandardPaths::findExecutable(program).isEmpty()) return std::nullopt;
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline std::optional<QString> pdfInfo(const QString& pdf) { return runPdfTool("pdfinfo", {pdf}); }

// The text of the PDF in reading order, laid out as on the page.
inline std::optional<QString> pdfText(const QString& pdf) {
    return runPdfTool("pdftotext", {"-layout", "-enc", "UTF-8", pdf, "-"});
}

} // namespace testsupport
