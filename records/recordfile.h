// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The records file on disk: what may be taken for it, the links that lead
// to it, the lock beside it and its safe save. Its layout is recordlayout.h.

#include "recordlayout.h"

#include <QStringList>

#include <functional>
#include <optional>

namespace tarmelon::recordfile {

// A records file is a regular file of at most this size; anything else (a
// pipe, a device, a directory, a huge file) is not a table and is left alone.
constexpr qint64 MaxFileBytes = 64 * 1024;

struct ReadResult {
    bool ok = true;
    QByteArray image;  // empty for a missing file
    QString error;     // the reason when !ok
    QStringList names; // the path, then each link's target in turn: the file read is the last
    int permissions = -1; // the mode bits of the file read; -1 for none
};
// Never blocks, whatever stands at `path`. In a sticky folder that everyone
// may write in, such as /tmp, a symbolic link that neither the player nor the
// folder's owner made is not followed (the rule of the kernel's
// fs.protected_symlinks, kept whatever the system's setting): anyone could
// have put it there to turn the game's saves onto the player's own files.
ReadResult ReadFile(const QString &path);

// What a save makes of the file image as it stands; nothing to leave it as it is.
using Change = std::function<std::optional<QByteArray>(const QByteArray &image)>;

// Saves over the file `read` read, through the same links; when the path now
// leads elsewhere, writes nothing and says so. With the lock beside the file
// held, reads it afresh (another game may have saved meanwhile) and writes
// what `change` makes of it. The new file is renamed over the old one once
// it is on disk, or, where the directory takes no lock file, the file is
// locked and written in place. Returns the reason on failure, an empty text
// on success.
QString Update(const ReadResult &read, const Change &change);

// The current directory as a path that reaches it byte for byte: a name that
// is not valid UTF-8 loses bytes in a QString, so such a directory is reached
// through a handle held open for the run, as /proc/self/fd/N.
QString CurrentDirectory();
// $XDG_DATA_HOME/tarmelon by the XDG base-directory rules: XDG_DATA_HOME
// when absolute, else HOME's .local/share, HOME when absolute, else the
// user's home in the password database. A name that is not valid UTF-8 is
// made at once and reached through a handle, as above.
QString DataFolder();
// A path as the player reads it: such a handle shown as the directory's name.
QString Readable(const QString &path);

} // namespace tarmelon::recordfile
