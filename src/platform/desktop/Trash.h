#pragma once

#include "platform/Error.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace pairsift {

// Moves the entry `name` of the open folder `folder` (a file, link or folder; a link is moved, not followed)
// into the freedesktop.org Trash of its volume (see TrashFolder); `path` is the full path it had, recorded
// as its original place and naming it in the Trash (`name` may be another name the caller gave it). The
// move is one rename and never a copy, so a volume without a usable trash is a failure; a bind mount of the
// home volume that the home trash cannot take uses its own; a file system without rename flags gets one
// plain rename once the name in the trash is seen free. A name too long for its ".trashinfo" goes in
// under a shortened unique name. The info file is written
// whole before the entry moves, and removed again when the move fails. `mayMove`, asked immediately before
// the rename, can still refuse it: nothing has moved then (ECANCELED). Blocks the calling thread; on
// failure nothing has moved and `error` says why.
bool moveToTrash(int folder, const QByteArray& name, const QString& path, const std::function<bool()>& mayMove,
    Error* error = nullptr);

// The trash of the open folder's volume holds an entry, moved there from `path`, whose file is still in it.
// Nothing is created to find out.
bool isInTrash(int folder, const QString& path);

// Removes the info files that a move of one of `paths` wrote but whose entry never reached the trash (the
// program ended between the two), and nothing else; answers their names. Blocks on the file system.
QStringList removeUnmovedTrashInfo(const QStringList& paths);

} // namespace pairsift
