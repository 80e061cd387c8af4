#include "platform/FileNames.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pairsift {
namespace {

NameCalls& currentCalls()
{
    static NameCalls calls = NameCalls::system();
    return calls;
}

// The file system does not know the flag (FUSE, NFS, SMB, 9p answer EINVAL; old kernels ENOSYS).
bool isFlagRefused(int code)
{
    return code == EINVAL || code == ENOSYS;
}

// The file system has no hard links.
bool isLinkRefused(int code)
{
    return code == EPERM || code == ENOTSUP || code == EOPNOTSUPP || code == ENOSYS;
}

bool isFree(int folder, const char* name)
{
    struct stat status {};
    if (::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    return errno == ENOENT;
}

bool renameOnceFree(int fromFolder, const char* from, int toFolder, const char* to)
{
    return isFree(toFolder, to) && nameCalls().renameat2(fromFolder, from, toFolder, to, 0) == 0;
}

} // namespace

QByteArray leadingBytes(const QByteArray& name, qsizetype length)
{
    if (length >= name.size())
        return name;
    // A byte 10xxxxxx continues a character: the cut moves before the character it belongs to.
    while (length > 0 && (static_cast<unsigned char>(name.at(length)) & 0xC0) == 0x80)
        --length;
    return name.left(qMax<qsizetype>(length, 0));
}

NameCalls NameCalls::system()
{
    return {
        [](int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
            return ::renameat2(fromFolder, from, toFolder, to, flags);
        },
        [](int fromFolder, const char* from, int toFolder, const char* to) { return ::linkat(fromFolder, from, toFolder, to, 0); },
        // Without a flag unlinkat never removes a folder.
        [](int folder, const char* name) { return ::unlinkat(folder, name, 0); },
        [](const char* target, int folder, const char* name) { return ::symlinkat(target, folder, name); },
        [](int folder) { return ::fpathconf(folder, _PC_NAME_MAX); },
    };
}

const NameCalls& nameCalls()
{
    return currentCalls();
}

ScopedNameCalls::ScopedNameCalls(NameCalls calls)
    : m_previous(std::exchange(currentCalls(), std::move(calls)))
{
}

ScopedNameCalls::~ScopedNameCalls()
{
    currentCalls() = std::move(m_previous);
}

qsizetype nameLimit(int folder)
{
    const long limit = nameCalls().nameMax(folder);
    return limit > 0 && limit < maximumNameLength ? limit : maximumNameLength;
}

bool moveToPrivateName(int fromFolder, const char* from, int toFolder, const char* to)
{
    if (nameCalls().renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE) == 0)
        return true;
    // No one else makes the private name, so the look before the rename cannot be overtaken.
    return isFlagRefused(errno) && renameOnceFree(fromFolder, from, toFolder, to);
}

bool moveToVisibleName(int fromFolder, const char* from, int toFolder, const char* to)
{
    const NameCalls& calls = nameCalls();
    if (calls.renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE) == 0)
        return true;
    if (!isFlagRefused(errno))
        return false;
    // A link fails with EEXIST whatever arrived at the name: the one move that cannot replace a save.
    if (calls.linkat(fromFolder, from, toFolder, to) == 0)
        return calls.unlinkat(fromFolder, from) == 0;
    return isLinkRefused(errno) && renameOnceFree(fromFolder, from, toFolder, to);
}

bool removeName(int folder, const char* name)
{
    return nameCalls().unlinkat(folder, name) == 0;
}

} // namespace pairsift
