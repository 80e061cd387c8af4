#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace pairsift {

class PairsiftDatabase;
class SOLogger;
using SOLoggerPtr = std::shared_ptr<SOLogger>;

// Removal works with two hidden names beside a file, both derived from the file's own name so that whatever
// a crash leaves behind says which file it belongs to: the file moves to ".pairsift-aside-<name>" until it
// is in the Trash or deleted, and a link that replaces it is made as ".pairsift-link-<name>" until it takes
// the file's name. A name too long for that in its folder (`limit`, see nameLimit()) keeps its first bytes
// and a digest of the whole name, so that both names fit for every name that fits.
QByteArray temporaryLinkName(const QByteArray& name, qsizetype limit);
QByteArray asideName(const QByteArray& name, qsizetype limit);
// The same for a full path, with the limit of its folder.
QByteArray asidePath(const QByteArray& path);

// A copy of the file at `path` set aside by an interrupted removal still exists.
bool hasAsideCopy(const QString& path);

// A staged file's path and the kept copy its row names (empty when none).
struct StagedPlace {
    QString path;
    QString keptCopy;
};

// Puts back what an interrupted removal of each file left beside it: a temporary link is removed, and a
// file set aside returns to its path when that is empty or holds the very link the removal made (one to
// the row's kept copy), which then goes. Nothing else at the path (a file, a folder, a link of the user's)
// is ever replaced: the file set aside then stays, and the warning names it. Works relative to each file's
// folder and blocks on the file system; every repair and every leftover it cannot repair is logged.
void recoverInterruptedRemovals(const QList<StagedPlace>& places, const SOLoggerPtr& logger);
// The places of the store's staged plain-folder files and of their kept copies.
QList<StagedPlace> stagedPlaces(PairsiftDatabase& database);

} // namespace pairsift
