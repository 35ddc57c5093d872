#pragma once
// Stands in for the shell's find-executable call: which program the desktop opens a file with,
// by the freedesktop.org rules for MIME types and applications (the "mimeapps.list" files in
// the configuration and data folders, and the MimeType= lines of the installed ".desktop"
// entries). The folders follow the XDG variables, so tests point them at folders of their own.
#include <QString>

namespace shell {

// The desktop entry (such as "vlc.desktop") that opens files of this one's type; empty when the
// desktop knows none.
QString associatedApplication(const QString& file);
// The same for a MIME type by name (its aliases and the types it derives from count too).
QString associatedApplicationOfType(const QString& mimeType);

} // namespace shell
