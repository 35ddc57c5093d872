#pragma once
// Every deliverable links its own copy of the platform seams, but a test's script (and the
// program's one message-box service) must also answer the boxes of a library loaded at run
// time. The handlers therefore live on the one application object, which all modules share.
#include <QCoreApplication>
#include <QVariant>

namespace processslot {

// The process-wide instance of T stored under `name`; a module-local one before the
// application object exists.
template <class T>
T& get(const char* name) {
    static T beforeApp;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return beforeApp;
    QVariant v = app->property(name);
    if (!v.isValid()) {
        // Lives as long as the process: any module may still read it while the
        // application object is being torn down.
        T* p = new T();
        app->setProperty(name, QVariant::fromValue(static_cast<void*>(p)));
        return *p;
    }
    return *static_cast<T*>(v.value<void*>());
}

} // namespace processslot
