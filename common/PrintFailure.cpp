/*
 * Builds what a print library shows when a document cannot be written: a catalogue message
 * followed by the path for a file, or a fixed notice naming the printer.
 */
#include "common/PrintFailure.h"

#include "common/Localestring.h"
#include "common/Qncommon.h"
#include "platform/sys/Locale.h"
#include "platform/sys/gui/MessageBoxService.h"

namespace {

constexpr int32_t kMsgFileCreationFailed = 529;

// A null record falls back on the user's locale id, so the text still has a language.
int32_t languageOf(const CommonData* data) { return data ? data->LanguageId : sys::userLocaleId(); }

QString message(int32_t lcid, int32_t id) { return QString::fromUtf8(catalogue::text(lcid, id)); }

} // namespace

QString PrintFailureText(const CommonData* data, bool toFile, const QString& target) {
    const int32_t lcid = languageOf(data);
    // For example, toFile with target "/tmp/a.pdf" gives message 529's text followed by " :
    // /tmp/a.pdf".
    if (toFile) return message(lcid, kMsgFileCreationFailed) + QStringLiteral(" : ") + target;
    // The catalogue has no text for a printer that fails.
    return lcid == catalogue::kJapaneseLcid ? QStringLiteral("%1 での印刷に失敗しました。").arg(target)
                                            : QStringLiteral("Printing on %1 failed.").arg(target);
}

void ShowPrintFailure(const CommonData* data, bool toFile, const QString& target, QWidget* owner) {
    // The caption is taken in the same language as the text.
    msgbox::show(PrintFailureText(data, toFile, target), message(languageOf(data), catalogue::kMsgProductName),
                 msgbox::MB_OK | msgbox::MB_ICONERROR, owner);
}
