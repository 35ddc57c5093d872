/*
 * Holds two helpers for a record editor's album button. RunAlbumStageButton prepares the stage's
 * folder, opens the common-data record, runs the album editor and closes the record on both normal
 * and exception exits. TellAlbumBesideLogBook shows a warning naming the stage's log book folder.
 */
#include "morvane/editors/RecordEditorHost.h"

#include "common/Localestring.h"
#include "morvane/editors/AlbumStage.h"
#include "platform/sys/gui/Application.h"
#include "platform/sys/gui/MessageBoxService.h"

int RunAlbumStageButton(album::TAlbumStage& stage, TRecordEditorHost& host, QWidget* owner, int recordId,
                        bool closeWithoutRecord) {
    const std::string folder = stage.Prepare(recordId);
    // An empty folder means the stage could not be prepared; the warning is shown and no editor
    // runs.
    if (folder.empty()) {
        TellAlbumBesideLogBook(stage, owner);
        return 0;
    }
    CommonData* record = host.OpenCommonData();
    if (!record) {
        if (closeWithoutRecord) host.CloseCommonData(nullptr);
        return 0;
    }
    int result = 0;
    try {
        result = host.RunAlbumEditor(owner, folder, stage.RecordKind());
    } catch (...) {
        host.CloseCommonData(record);
        throw;
    }
    host.CloseCommonData(record);
    return result;
}

void TellAlbumBesideLogBook(const album::TAlbumStage& stage, QWidget* owner) {
    if (stage.LogBookFolder().empty()) return;
    QString text = LocaleText(catalogue::Added::AlbumBesideLogBook);
    const qsizetype at = text.indexOf(QStringLiteral("%s"));
    // Only the first "%s" is replaced with the folder.
    if (at >= 0) text.replace(at, 2, QString::fromStdString(stage.LogBookFolder()));
    msgbox::show(text, MorvaneApplication::title(), msgbox::MB_OK | msgbox::MB_ICONWARNING, owner);
}
