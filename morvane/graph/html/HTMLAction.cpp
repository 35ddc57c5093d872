/*
 * Drives the main window's HTML actions through a THTMLActionHost. For logs, it renders the graph
 * pictures and fetches up to eight selected logs between BeginWork and EndWork. It then shows the
 * dialog inside an open common-data record and empties the work folder. The trip action fetches
 * the current trip and shows the dialog. Both actions do nothing when more than eight rows are
 * selected.
 */
#include "morvane/graph/html/HTMLAction.h"

#include "morvane/graph/html/HTMLUnit.h"
#include "platform/sys/gui/DialogService.h"

#include <array>

namespace {

constexpr int kNoPictures = -18;

int runForm(QWidget* owner, const void* records, int count, int kind, const CommonData* data) {
    // The form exists only for the length of the modal run; the records stay with the caller.
    THTMLForm form(owner, count, records, kind, data);
    return dialogs::exec(form);
}

} // namespace

int ShowHTMLDialog(QWidget* owner, const _tagDIVELOGSTRUCT* records, int count, const CommonData* data) {
    return runForm(owner, records, count, 0, data);
}

int ShowHTMLTravelDialog(QWidget* owner, const _tagTRAVELLOGSTRUCT& trip, const CommonData* data) {
    return runForm(owner, &trip, 1, 1, data);
}

int THTMLActionHost::RunDialog(const void* records, int count, int kind, const CommonData* data) {
    return runForm(Owner(), records, count, kind, data);
}

void ActionFileHTMLExecute(THTMLActionHost& host) {
    const std::vector<int> selected = host.SelectedLogIds();
    if (selected.size() > static_cast<size_t>(kMaxHtmlLogs)) return;
    host.BeginWork();
    // When the pictures cannot be written, work ends cleaned and no log is fetched.
    if (host.MakeGraphPictures() == kNoPictures) {
        host.EndWork(true);
        return;
    }
    std::array<_tagDIVELOGSTRUCT, kMaxHtmlLogs> records{};
    size_t filled = 0;
    for (const int id : selected) {
        if (filled >= records.size()) break;
        // A log that cannot be located takes no slot, so the found logs stay packed at the front.
        if (host.FetchLog(id, records[filled])) ++filled;
        host.PumpMessages();
    }
    host.EndWork(false);
    // Only the logs found go to the page: a zeroed record would show as a log of 1899.
    if (CommonData* data = host.OpenCommonData()) {
        // With no log found, the dialog is skipped, but the record is still closed and Work
        // emptied.
        if (filled > 0) host.RunDialog(records.data(), static_cast<int>(filled), 0, data);
        host.CloseCommonData(data);
    }
    host.EmptyWorkFolder();
}

void ActionFileHTMLTravelExecute(THTMLActionHost& host) {
    if (host.SelectedLogIds().size() > static_cast<size_t>(kMaxHtmlLogs)) return;
    _tagTRAVELLOGSTRUCT trip;
    // Without a current trip, the common-data record is never opened.
    if (!host.FetchCurrentTrip(trip)) return;
    if (CommonData* data = host.OpenCommonData()) {
        host.RunDialog(&trip, 1, 1, data);
        host.CloseCommonData(data);
    }
}
