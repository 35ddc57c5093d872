/*
 * Fills the UserListSpec for dive locations and their points: up to 1000 locations with 100 points
 * each, 20-byte names, one default pair in the "Default" section, with PointDefaults set. The
 * constructor passes it to TUserListForm.
 */
#include "morvane/editors/UConfPoint.h"

const UserListSpec TFormUConfPoint::Spec{
    .Files = PointList,
    .CaptionId = 385,
    .ItemLabelId = 253,
    .EntryLabelId = 128,
    .MaxItems = 1000,
    .MaxEntries = 100,
    .NameLength = 20,
    .EntryLength = 20,
    .DefaultItemLength = 20,
    .DefaultEntryLength = 20,
    .DefaultPairs = 1,
    .HasCommon = false,
    .HelpTopic = "QTNX.chm::/SetPoint/SetPoint.html",
    .ItemSection = "Default",
    .EntrySection = "Default",
    .PointDefaults = true,
};

TFormUConfPoint::TFormUConfPoint(QWidget* owner) : TUserListForm(owner, Spec) { setObjectName(QStringLiteral("FormUConfPoint")); }
