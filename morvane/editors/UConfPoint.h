#pragma once
// TFormUConfPoint: the dive locations with their dive points, and the default location and point
// of new logs.
#include "morvane/editors/UserListForm.h"

class TFormUConfPoint : public TUserListForm {
    Q_OBJECT
public:
    // Loads the lists and the defaults; a failure shows its message and leaves StartResult mrAbort.
    explicit TFormUConfPoint(QWidget* owner);

    static const UserListSpec Spec;
};
