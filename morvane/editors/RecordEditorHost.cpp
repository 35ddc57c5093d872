#include "morvane/editors/RecordEditorHost.h"

#include "morvane/editors/AlbumStage.h"

int RunAlbumStageButton(album::TAlbumStage& stage, TRecordEditorHost& host, QWidget* owner, int recordId,
                        bool closeWithoutRecord) {
    const std::string folder = stage.Prepare(recordId);
    if (folder.empty()) return 0;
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
