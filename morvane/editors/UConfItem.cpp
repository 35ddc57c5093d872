/*
 * Fills the UserListSpec for the user article lists: up to 1000 items and 1000 entries, 12-byte
 * names, four default pairs under "User Item" and "User Entry", and a common item. The constructor
 * passes it to TUserListForm.
 */
#include "morvane/editors/UConfItem.h"

const UserListSpec TFormConfItem::Spec{
    .Files = UserArticleList,
    .CaptionId = 371,
    .ItemLabelId = 372,
    .EntryLabelId = 373,
    .MaxItems = 1000,
    .MaxEntries = 1000,
    .NameLength = 12,
    .EntryLength = 20,
    .DefaultItemLength = 12,
    .DefaultEntryLength = 20,
    .DefaultPairs = 4,
    .HasCommon = true,
    .HelpTopic = "QTNX.chm::/SetUItem/SetUItem.html",
    .ItemSection = "User Item",
    .EntrySection = "User Entry",
    .PointDefaults = false,
};

TFormConfItem::TFormConfItem(QWidget* owner) : TUserListForm(owner, Spec) { setObjectName(QStringLiteral("FormConfItem")); }
