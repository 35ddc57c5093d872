#pragma once
// Stands in for the Windows shell's "open" of a file or address and for starting a program.
// Both go through argument lists, never a shell string. Tests install a handler to see what
// would have been opened.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace shell {

// Opens a local file or an address (http:, https:, mailto:) with the desktop's handler.
// xdg-open tells only by its exit code, after it has looked, that it found no program for the
// page; `whenFailed`, when given, runs then, from the event loop, or at once when nothing could
// be started. False when nothing could be started.
bool openWithDesktop(const QString& fileOrUrl, std::function<void()> whenFailed = {});
// Opens a local file with the program the desktop associates with its type; false when the
// desktop knows no program for that type or the program cannot be started.
bool openWithAssociatedProgram(const QString& file);
// Starts a program with arguments as a new process, detached.
bool startProgram(const QString& program, const QStringList& arguments);

// program empty: a desktop open of arguments[0]. Returns what the real call would.
using Handler = std::function<bool(const QString& program, const QStringList& arguments)>;
void setHandler(Handler handler);

// Whether the desktop can open a page at all: the window system hands addresses to the
// desktop (not a headless platform) and an opener is there (the sandbox's portal, xdg-open,
// the desktop's own opener or a known browser). Help pages need it.
bool urlOpenerAvailable();
// Tests decide the answer; nullopt asks the system again.
void setUrlOpenerAvailable(std::optional<bool> available);

} // namespace shell
