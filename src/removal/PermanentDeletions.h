#pragma once

#include <QSet>
#include <QString>

namespace pairsift {

// The staged files this program deleted permanently, named before each unlink, so that a row whose store
// change a crash lost is answered as removed rather than as a file that left its place. One line per path
// (percent-encoded) in "PermanentDeletions" of the application's folder; rows that are no longer staged are forgotten at the
// next start. Any thread; every call reads or writes the file.
class PermanentDeletions {
public:
    // False when it could not be written: the deletion then goes ahead all the same.
    static bool record(const QString& path);
    static bool contains(const QString& path);
    // Keeps the paths that are still staged; the rest had their rows removed.
    static void keepOnly(const QSet<QString>& stagedPaths);
};

} // namespace pairsift
