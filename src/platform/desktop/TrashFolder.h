#pragma once

#include "platform/Error.h"
#include "platform/FileDescriptor.h"

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <optional>

namespace pairsift {

// Where an open folder is, as volumes are told apart: its device and inode, and its mount where the kernel
// tells (older kernels do not).
struct FolderPlace {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::optional<std::uint64_t> mount;
};
using PlaceOf = std::function<std::optional<FolderPlace>(int folder)>;
std::optional<FolderPlace> folderPlace(int folder);

// The top folder of the volume that holds the open `folder`: the highest folder above it on the same
// device and the same mount. A nested btrfs subvolume is a volume of its own (its device differs from its
// parent's, its mount does not), and so is a bind mount of a subfolder; the mount table is never read.
FileDescriptor volumeTopOf(int folder, const PlaceOf& placeOf = folderPlace);

// The freedesktop.org trash directory that takes entries from one open folder, with its "files" and
// "info" folders open: the home trash ($XDG_DATA_HOME/Trash) for a folder on the data folder's volume,
// else the trash of the volume that holds the folder, "$topdir/.Trash/$uid" when "$topdir/.Trash" is a real
// folder with the sticky bit, otherwise "$topdir/.Trash-$uid", where $topdir is volumeTopOf() (found from
// the open folder, never from the text of a path that links may lead elsewhere). With `mayCreate`, whatever
// is missing is made (mode 0700); a trash folder of another user, or one that is a link, is never used.
class TrashFolder {
public:
    // False, with the reason, when the folder's volume has no trash that may be used.
    bool openFor(int folder, Error* error, bool mayCreate = true);
    // The trash of the folder's own volume, also when it is on the data folder's volume: a bind mount of
    // that volume cannot rename into the home trash.
    bool openVolumeTrashFor(int folder, Error* error, bool mayCreate = true);
    bool isHomeTrash() const { return m_topFolder.isEmpty(); }

    int files() const { return m_files.get(); }
    int info() const { return m_info.get(); }
    // What the info file records as the original place of `path`, whose entry is in the open `folder`: the
    // absolute path in the home trash, the path below the volume's top in a volume's own trash.
    QByteArray recordedPath(int folder, const QByteArray& path) const;

private:
    bool openHomeTrash(const QByteArray& dataHome, Error* error, bool mayCreate);
    // Opens "files" and "info" inside the trash directory.
    bool openParts(const FileDescriptor& trash, Error* error, bool mayCreate);

    FileDescriptor m_files;
    FileDescriptor m_info;
    // The top folder of a volume's own trash; empty for the home trash.
    QByteArray m_topFolder;
};

} // namespace pairsift
