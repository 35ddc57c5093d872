#pragma once
// TFormTravelDiary: the trip items and the eight default item pairs of new trips.
#include "morvane/editors/UserListForm.h"

class TFormTravelDiary : public TUserListForm {
    Q_OBJECT
public:
    // Loads the lists and the defaults; a failure shows its message and leaves StartResult mrAbort.
    explicit TFormTravelDiary(QWidget* owner);

    static const UserListSpec Spec;
};
