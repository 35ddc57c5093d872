#pragma once
// What the record editors ask of the main window beyond the core's services: the open log and
// program folders, the trip it shows, the table refresh, the common-data record, the language
// font and the album editor. TMainForm implements it (or an adapter over it); tests use a fake.
#include "morvane/core/MainServices.h"

#include <string>

class QFont;
class QWidget;
struct CommonData;

namespace album {
class TAlbumStage;
}

class TRecordEditorHost {
public:
    virtual ~TRecordEditorHost() = default;

    virtual TMainServices& Services() = 0;
    // The open log folder and the program folder, each with a trailing '/'.
    virtual std::string LogDir() const = 0;
    virtual std::string TopDir() const = 0;
    // The trip shown in trip display mode; 0 when none.
    virtual int CurrentTripId() const = 0;
    virtual void RefreshTables() = 0;
    virtual CommonData* OpenCommonData() = 0;
    virtual void CloseCommonData(CommonData* record) = 0;
    virtual void SetLanguageFont(QFont& font) const = 0;
    // Runs the album editor modally on an album folder (record ID -1, the given record kind),
    // writing its OK back into the folder and removing its work copy; returns the modal result.
    virtual int RunAlbumEditor(QWidget* owner, const std::string& albumFolder, int recordKind) = 0;
};

// The album button of a record editor: prepares the stage for the record (0: a new record),
// opens the common-data record and runs the album editor on the stage. Without a record
// nothing is shown; closeWithoutRecord still calls CloseCommonData(nullptr) then (the trip
// editor does, the log editor does not). Returns the album editor's result, 0 when none ran.
int RunAlbumStageButton(album::TAlbumStage& stage, TRecordEditorHost& host, QWidget* owner, int recordId,
                        bool closeWithoutRecord);

// The box of a record editor whose album stage would not work beside a log book's files
// (TAlbumStage::LogBookFolder()); nothing when it names no folder.
void TellAlbumBesideLogBook(const album::TAlbumStage& stage, QWidget* owner);
