#pragma once
// Stands in for "process pending messages" and the class library's idle event.
// Every pump goes through pumpMessages(); idle passes never run inside a pump.
// The idle pass runs when the event loop has drained its queue after handling events, as the
// Windows idle event does; a handler that reports more work (done = false) is called again:
// at once while its passes let no event through, for a millisecond at most, and then after a
// turn of the event loop.
#include <functional>

namespace pump {

void pumpMessages();
bool inPump();

// Installs the one idle handler of the program (the main window's); an empty one removes it.
// The handler sets `done` to false to be called again at once.
void setIdleHandler(std::function<void(bool& done)> handler);

// Gives up the rest of the time slice, as an idle pass does when it ends without a job. Inside a
// run of passes the pump gives it up once, when the run ends, rather than once for each pass.
void yieldSlice();
// How many times the slice was given up so far, for tests.
long slicesGivenUp();

// Runs idle passes until the handler reports done or `maxPasses` passes ran, processing
// events between them. For tests and for waits that must let deferred jobs finish.
void runIdleUntilDone(int maxPasses = 100000);

} // namespace pump
