#pragma once
// TFormConfItem: the user articles ("[Common]" first, its entries offered with every article's) and
// the four default article pairs of new logs.
#include "morvane/editors/UserListForm.h"

class TFormConfItem : public TUserListForm {
    Q_OBJECT
public:
    // Loads the lists and the defaults; a failure shows its message and leaves StartResult mrAbort.
    explicit TFormConfItem(QWidget* owner);

    static const UserListSpec Spec;
};
