#include "platform/sys/gui/Pump.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <chrono>

namespace pump {
namespace {

int g_pumpDepth = 0;
// Set while a run of idle passes goes on; a pass that asks to give up its time slice then
// leaves that to the end of the run.
bool g_inRunOfPasses = false;
bool g_yieldAsked = false;
long g_slicesGivenUp = 0;

void giveUpSlice() {
    ++g_slicesGivenUp;
    QThread::yieldCurrentThread();
}
constexpr std::chrono::microseconds kRunOfPasses{1000};

class IdleDriver : public QObject {
public:
    explicit IdleDriver(std::function<void(bool&)> h) : handler(std::move(h)) {
        QCoreApplication::instance()->installEventFilter(this);
        auto* d = QThread::currentThread()->eventDispatcher();
        if (d) connect(d, &QAbstractEventDispatcher::aboutToBlock, this, &IdleDriver::onAboutToBlock);
        timer.setSingleShot(true);
        timer.setInterval(0);
        connect(&timer, &QTimer::timeout, this, &IdleDriver::runPass);
    }

    bool eventFilter(QObject* o, QEvent* e) override {
        (void)e;
        if (o != &timer) sawEvent = true;
        return false;
    }

    void onAboutToBlock() {
        if (g_pumpDepth > 0 || running) return;
        if ((sawEvent || !lastDone) && !timer.isActive()) timer.start();
    }

    bool runPass() {
        if (g_pumpDepth > 0 || running) return true;
        sawEvent = false;
        bool done = true;
        running = true;
        // A handler that throws must not leave the pass marked as running: no idle pass
        // would ever run again.
        struct Reset {
            bool& flag;
            ~Reset() {
                flag = false;
                g_inRunOfPasses = false;
                g_yieldAsked = false;
            }
        } reset{running};
        g_inRunOfPasses = true;
        g_yieldAsked = false;
        // A handler with more to do is called again at once while its passes let no event
        // through, for a moment at most: a turn of the event loop costs more than a pass that
        // fills one list row, and nothing waits longer than that moment.
        const auto until = std::chrono::steady_clock::now() + kRunOfPasses;
        do {
            done = true;
            handler(done);
        } while (!done && !sawEvent && std::chrono::steady_clock::now() < until);
        g_inRunOfPasses = false;
        if (g_yieldAsked) {
            g_yieldAsked = false;
            giveUpSlice();
        }
        lastDone = done;
        if (!done) timer.start();
        return done;
    }

    std::function<void(bool&)> handler;
    QTimer timer;
    bool sawEvent = true;
    bool lastDone = true;
    bool running = false;
};

QPointer<IdleDriver>& driver() {
    static QPointer<IdleDriver> d;
    return d;
}

} // namespace

void pumpMessages() {
    ++g_pumpDepth;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    --g_pumpDepth;
}

bool inPump() { return g_pumpDepth > 0; }

void yieldSlice() {
    if (g_inRunOfPasses) g_yieldAsked = true;
    else giveUpSlice();
}

long slicesGivenUp() { return g_slicesGivenUp; }

void setIdleHandler(std::function<void(bool& done)> handler) {
    delete driver().data();
    if (handler) driver() = new IdleDriver(std::move(handler));
}

void runIdleUntilDone(int maxPasses) {
    for (int i = 0; i < maxPasses; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (!driver()) return;
        if (driver()->runPass()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (!driver() || driver()->runPass()) return;
        }
    }
}

} // namespace pump
