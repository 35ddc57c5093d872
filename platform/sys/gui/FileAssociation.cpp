/*
 * Finds the desktop entry that opens a MIME type. The type is widened to its canonical name,
 * aliases and ancestors, and these are tried in turn. For each, the mimeapps.list files are
 * searched first for a default application, then for added associations and the entries that
 * declare the type, less any that are removed. An answer must be an installed entry, looked up by
 * its id in the application folders. Every call reads the files afresh through sectionValues.
 */
#include "platform/sys/gui/FileAssociation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSet>
#include <QStringList>
#include <QTextStream>

namespace shell {
namespace {

QString env(const char* name, const QString& fallback) {
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? fallback : v;
}

QStringList folderList(const char* name, const QString& fallback) {
    QStringList out;
    // Empty pieces of a list such as "/a::/b" are dropped, which gives two folders.
    for (const QString& f : env(name, fallback).split(QLatin1Char(':'), Qt::SkipEmptyParts)) out << QDir::cleanPath(f);
    return out;
}

// The "mimeapps.list" files, the most important first, with the desktop's own lists in front.
QStringList mimeAppsLists() {
    const QString home = QDir::homePath();
    QStringList folders;
    folders << QDir::cleanPath(env("XDG_CONFIG_HOME", home + "/.config"));
    folders << folderList("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
    folders << QDir::cleanPath(env("XDG_DATA_HOME", home + "/.local/share")) + "/applications";
    for (const QString& d : folderList("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share")))
        folders << d + "/applications";
    QStringList desktops;
    // Desktop names are lowercased, so "GNOME:ubuntu" looks for gnome-mimeapps.list, then
    // ubuntu-mimeapps.list, in each folder.
    for (const QString& d : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        desktops << d.toLower();
    QStringList files;
    for (const QString& folder : folders) {
        // In each folder the desktop's own lists come before the plain one, and the folders keep
        // their order, so the user's config lists outrank every system one.
        for (const QString& d : desktops) files << folder + "/" + d + "-mimeapps.list";
        files << folder + "/mimeapps.list";
    }
    return files;
}

// The folders that hold the installed desktop entries.
QStringList applicationFolders() {
    QStringList out{QDir::cleanPath(env("XDG_DATA_HOME", QDir::homePath() + "/.local/share")) + "/applications"};
    for (const QString& d : folderList("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share")))
        out << d + "/applications";
    return out;
}

// key=value lines of one [section] of a desktop-style file; values split at ';'.
QStringList sectionValues(const QString& path, const QString& section, const QString& key) {
    QFile f(path);
    // A missing, unreadable or non-regular file reads as having no values.
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QTextStream in(&f);
    bool inSection = false;
    QStringList out;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Every header switches the section, so keys of a later section are never read as
            // belonging to this one.
            inSection = line == "[" + section + "]";
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        // A line without '=', or one that starts with it, is skipped; several lines with the key
        // add their values together.
        if (!inSection || eq <= 0 || line.left(eq).trimmed() != key) continue;
        for (const QString& v : line.mid(eq + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) out << v.trimmed();
    }
    return out;
}

bool installed(const QString& id) {
    // Only the first folder holding the id counts: an entry there marked Hidden=true hides the
    // same id in the later folders too.
    for (const QString& folder : applicationFolders()) {
        const QString path = folder + "/" + id;
        if (!QFileInfo(path).isFile()) continue;
        return !sectionValues(path, QStringLiteral("Desktop Entry"), QStringLiteral("Hidden")).contains("true");
    }
    return false;
}

// The installed entries whose MimeType= line names the type, in folder order.
QStringList declaring(const QString& type) {
    QStringList out;
    for (const QString& folder : applicationFolders()) {
        const QDir dir(folder);
        // Names come sorted within a folder; a name already listed is not added again from a later
        // folder.
        for (const QString& name : dir.entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name))
            if (!out.contains(name) &&
                sectionValues(dir.filePath(name), QStringLiteral("Desktop Entry"), QStringLiteral("MimeType")).contains(type))
                out << name;
    }
    return out;
}

} // namespace

QString associatedApplication(const QString& file) {
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(file);
    return mime.isValid() ? associatedApplicationOfType(mime.name()) : QString();
}

QString associatedApplicationOfType(const QString& mimeType) {
    QStringList types{mimeType};
    const QMimeType mime = QMimeDatabase().mimeTypeForName(mimeType);
    if (mime.isValid()) {
        // The name as given comes first, so an alias passed in still matches lists keyed by it;
        // removeDuplicates keeps the first of each.
        types << mime.name() << mime.aliases();
        // Every file is a stream of bytes; that says nothing about who shows a movie.
        for (const QString& t : mime.allAncestors())
            if (t != QLatin1String("application/octet-stream")) types << t;
    }
    types.removeDuplicates();

    const QStringList lists = mimeAppsLists();
    // A narrower type's answer wins over any answer for its ancestors.
    for (const QString& type : types) {
        for (const QString& list : lists)
            for (const QString& id : sectionValues(list, QStringLiteral("Default Applications"), type))
                if (installed(id)) return id;
        // Removals are gathered list by list. A removal hides an association added in its own list
        // and in the less important lists after it, but not one added by a more important list.
        // The set starts empty for each type.
        QSet<QString> removed;
        QStringList candidates;
        for (const QString& list : lists) {
            for (const QString& id : sectionValues(list, QStringLiteral("Removed Associations"), type)) removed << id;
            for (const QString& id : sectionValues(list, QStringLiteral("Added Associations"), type))
                if (!removed.contains(id)) candidates << id;
        }
        // Entries that declare the type come after every added association and are filtered by all
        // the removals found.
        for (const QString& id : declaring(type))
            if (!removed.contains(id)) candidates << id;
        for (const QString& id : candidates)
            if (installed(id)) return id;
    }
    return {};
}

} // namespace shell
