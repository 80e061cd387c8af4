#pragma once

#include <QByteArray>

#include <functional>

namespace pairsift {

// The longest name (in bytes) a Linux file system takes for one entry; a folder may allow fewer.
constexpr qsizetype maximumNameLength = 255;

// At most `length` leading bytes of a name, cut before a character rather than inside one (names are
// UTF-8), so that a shortened name is still one the walk can read.
QByteArray leadingBytes(const QByteArray& name, qsizetype length);

// The system calls that move, link and remove names. Network shares and FUSE file systems refuse rename
// flags, some have no hard links, some allow short names only: tests replace these to act as they do.
struct NameCalls {
    std::function<int(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags)> renameat2;
    std::function<int(int fromFolder, const char* from, int toFolder, const char* to)> linkat;
    std::function<int(int folder, const char* name)> unlinkat;
    std::function<int(const char* target, int folder, const char* name)> symlinkat;
    // The longest name the open folder takes (fpathconf); 0 when it cannot be told.
    std::function<long(int folder)> nameMax;

    static NameCalls system();
};

// The calls every function below makes; the system's unless a test replaced them.
const NameCalls& nameCalls();
// Replaces the calls for the life of the object (tests only; not while another thread moves names).
class ScopedNameCalls {
public:
    explicit ScopedNameCalls(NameCalls calls);
    ~ScopedNameCalls();
    ScopedNameCalls(const ScopedNameCalls&) = delete;
    ScopedNameCalls& operator=(const ScopedNameCalls&) = delete;

private:
    NameCalls m_previous;
};

// The longest name `folder` takes, maximumNameLength when it cannot be told.
qsizetype nameLimit(int folder);

// Moves `from` to a name no other program uses (a hidden name of ours, an entry reserved in the Trash),
// never replacing what exists there (EEXIST). `from` itself is never unlinked, so a name the user sees can
// be moved: where the file system refuses the no-replace flag, one plain rename once `to` is seen free.
// False with errno set when it failed; nothing has moved then.
bool moveToPrivateName(int fromFolder, const char* from, int toFolder, const char* to);

// Moves a private name to one the user sees, where another program may save at any moment: what it puts
// there is never replaced (EEXIST). Without the no-replace flag a hard link is made and the private name
// removed; without hard links either, one plain rename once `to` is seen free. False with errno set when
// it failed: nothing has moved, or the link was made but the private name could not be removed. The file
// then has both names, and the visible one is never unlinked to undo it: another program's save may be
// there by then. The next recovery removes the private one.
bool moveToVisibleName(int fromFolder, const char* from, int toFolder, const char* to);

// Removes one name of the open folder: a file or a link, never a folder.
bool removeName(int folder, const char* name);

} // namespace pairsift
