/*
 * Fills the UserListSpec that the shared TUserListForm is built from for the travel-diary lists:
 * the trip item file list, the "Travel Diary Item" and "Travel Diary Entry" sections, eight
 * default pairs and no common item. The constructor only passes it on and names the object.
 */
#include "morvane/editors/TrDiary.h"

const UserListSpec TFormTravelDiary::Spec{
    .Files = TripItemList,
    .CaptionId = 413,
    .ItemLabelId = 372,
    .EntryLabelId = 373,
    .MaxItems = 100,
    .MaxEntries = 100,
    .NameLength = 20,
    .EntryLength = 20,
    .DefaultItemLength = 20,
    .DefaultEntryLength = 20,
    .DefaultPairs = 8,
    .HasCommon = false,
    .HelpTopic = "QTNX.chm::/TravelItem/TravelItem.html",
    .ItemSection = "Travel Diary Item",
    .EntrySection = "Travel Diary Entry",
    .PointDefaults = false,
};

TFormTravelDiary::TFormTravelDiary(QWidget* owner) : TUserListForm(owner, Spec) { setObjectName(QStringLiteral("FormTravelDiary")); }
