#pragma once
// The main window's two HTML actions: the selected logs (ActionFileHTML) and the current trip
// (ActionFileHTMLTravel) handed to the HTML dialog. The main window supplies what the actions
// need through THTMLActionHost, so the hand-off runs and is tested without a main window.
#include "common/OutputRecords.h"

#include <vector>

class QWidget;
struct CommonData;

// Most logs one page takes.
inline constexpr int kMaxHtmlLogs = 8;

// Shows the dialog for logs (kind 0: count records) or a trip (kind 1: one record) inside the
// open common-data record and returns its modal result. The records stay the caller's.
int ShowHTMLDialog(QWidget* owner, const _tagDIVELOGSTRUCT* records, int count, const CommonData* data);
int ShowHTMLTravelDialog(QWidget* owner, const _tagTRAVELLOGSTRUCT& trip, const CommonData* data);

class THTMLActionHost {
public:
    virtual ~THTMLActionHost() = default;
    virtual QWidget* Owner() = 0;
    // Log IDs of the selected rows of the log list, in list order.
    virtual std::vector<int> SelectedLogIds() = 0;
    virtual void BeginWork() = 0;
    virtual void EndWork(bool cleanWork) = 0;
    // Renders "Graph%d.bmp" and "GraphAll.bmp" into Work; -18 when nothing may be written.
    virtual int MakeGraphPictures() = 0;
    // Locates the log and fills the record from its row; false when there is no such log.
    virtual bool FetchLog(int logId, _tagDIVELOGSTRUCT& record) = 0;
    // The current trip; false when none is current or it cannot be located.
    virtual bool FetchCurrentTrip(_tagTRAVELLOGSTRUCT& record) = 0;
    virtual void PumpMessages() {}
    // Null while a record is already open.
    virtual CommonData* OpenCommonData() = 0;
    virtual void CloseCommonData(CommonData* data) = 0;
    // Empties Work, keeping the folder.
    virtual void EmptyWorkFolder() = 0;
    // Runs the dialog; the main window keeps the default.
    virtual int RunDialog(const void* records, int count, int kind, const CommonData* data);
};

// TMainForm::ActionFileHTMLExecute and TMainForm::ActionFileHTMLTravelExecute.
void ActionFileHTMLExecute(THTMLActionHost& host);
void ActionFileHTMLTravelExecute(THTMLActionHost& host);
