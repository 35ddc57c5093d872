// The Config menu's list editors: each opens inside a common-data record, and its constructor,
// which loads the item lists, runs under the working window.
#include "morvane/mainwindow/MainUnit.h"

#include "morvane/editors/TrDiary.h"
#include "morvane/editors/UConfItem.h"
#include "morvane/editors/UConfPoint.h"

#include <memory>

namespace {

template <class Form> void runListEditor(TMainForm& main) {
    std::unique_ptr<Form> form;
    main.BeginWork();
    try {
        form = std::make_unique<Form>(&main);
    } catch (...) {
        main.EndWork(true);
        throw;
    }
    main.EndWork(true);
    // The editors save their own files; their result is of no use here.
    form->Execute();
}

} // namespace

void TMainForm::ActionConfigUserArticleExecute() {
    WithCommonData([this](CommonData*) { runListEditor<TFormConfItem>(*this); });
}

void TMainForm::ActionConfigLocationExecute() {
    WithCommonData([this](CommonData*) { runListEditor<TFormUConfPoint>(*this); });
}

void TMainForm::ActionConfigTravelFixedDataExecute() {
    WithCommonData([this](CommonData*) { runListEditor<TFormTravelDiary>(*this); });
}
