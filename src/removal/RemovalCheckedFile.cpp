#include "removal/RemovalCheckedFile.h"

#include "model/ContentOpen.h"
#include "model/FileItem.h"
#include "platform/WriteAll.h"

#include <cerrno>
#include <ctime>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace pairsift {
namespace {

bool isSameTime(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool isSameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_mode == b.st_mode && a.st_size == b.st_size
        && isSameTime(a.st_mtim, b.st_mtim);
}

bool isUnchanged(const struct stat& a, const struct stat& b)
{
    return isSameFile(a, b) && isSameTime(a.st_ctim, b.st_ctim);
}

bool isLater(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec > b.tv_nsec);
}

// File times come from a clock that moves in ticks, and some file systems keep whole (FAT: even) seconds
// only: a change in the tick the file last changed in would leave its times as they are. So a file that
// changed within that tick is looked at once the tick has passed, and any later change shows. Times
// further ahead than that come from another clock, and waiting would not help.
void waitForTheClockToPass(const struct stat& status)
{
    struct timespec latest = isLater(status.st_ctim, status.st_mtim) ? status.st_ctim : status.st_mtim;
    if (latest.tv_nsec == 0)
        latest.tv_sec += 2;
    struct timespec now {};
    if (::clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0 || latest.tv_sec > now.tv_sec + 3)
        return;
    const struct timespec pause {0, 1000000};
    while (!isLater(now, latest)) {
        ::nanosleep(&pause, nullptr);
        if (::clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0)
            return;
    }
}

// The status as the file system has it now: network and FUSE file systems keep attributes for a while, and
// a kept one could hide another client's change, or show one the removal made itself as someone else's.
bool freshStatus(int folder, const char* name, int flags, struct stat* status)
{
    struct statx fresh {};
    if (::statx(folder, name, flags | AT_SYMLINK_NOFOLLOW | AT_STATX_FORCE_SYNC, STATX_BASIC_STATS, &fresh) != 0)
        return false;
    *status = {};
    status->st_dev = makedev(fresh.stx_dev_major, fresh.stx_dev_minor);
    status->st_ino = fresh.stx_ino;
    status->st_mode = fresh.stx_mode;
    status->st_size = static_cast<off_t>(fresh.stx_size);
    status->st_atim = {fresh.stx_atime.tv_sec, fresh.stx_atime.tv_nsec};
    status->st_mtim = {fresh.stx_mtime.tv_sec, fresh.stx_mtime.tv_nsec};
    status->st_ctim = {fresh.stx_ctime.tv_sec, fresh.stx_ctime.tv_nsec};
    return true;
}

} // namespace

bool RemovalCheckedFile::look(int folder, const QByteArray& name)
{
    if (!freshStatus(folder, name.constData(), 0, &m_status))
        return false;
    waitForTheClockToPass(m_status);
    return true;
}

bool RemovalCheckedFile::open(int folder, const QByteArray& name)
{
    int descriptor;
    do {
        descriptor = ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (descriptor < 0 && errno == EINTR);
    m_descriptor.reset(descriptor);
    struct stat opened {};
    if (!m_descriptor.isOpen())
        return false;
    if (!freshStatus(m_descriptor.get(), "", AT_EMPTY_PATH, &opened) || !isUnchanged(opened, m_status)) {
        m_descriptor.reset();
        errno = ESTALE;
        return false;
    }
    return true;
}

std::optional<Sha1Digest> RemovalCheckedFile::digest(const QString& path, const StopTest& isStopped) const
{
    // The reader closes what it is given: it gets a second descriptor, and this one keeps the file.
    const int reading = ::fcntl(m_descriptor.get(), F_DUPFD_CLOEXEC, 0);
    if (reading < 0)
        return std::nullopt;
    FileItem item(path);
    item.setTotalSize(static_cast<quint64>(m_status.st_size));
    const FileId id{static_cast<std::uint64_t>(m_status.st_dev), static_cast<std::uint64_t>(m_status.st_ino)};
    item.setFileId(id);
    return item.contentSHA1(OpenedContent{reading, id, item.totalSize(), {}},
        [&isStopped](quint64, quint64, bool* stop) { *stop = isStopped && isStopped(); });
}

bool RemovalCheckedFile::isAt(int folder, const QByteArray& name) const
{
    struct stat current {};
    return freshStatus(folder, name.constData(), 0, &current) && isUnchanged(current, m_status);
}

bool RemovalCheckedFile::writeBack(int folder, const QByteArray& name) const
{
    FileDescriptor copy(::openat(folder, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
        m_status.st_mode & 07777));
    if (!copy.isOpen())
        return false;
    std::vector<char> buffer(FileItem::ChunkSize);
    off_t offset = 0;
    ssize_t length = 0;
    while ((length = ::pread(m_descriptor.get(), buffer.data(), buffer.size(), offset)) != 0) {
        if (length < 0 && errno == EINTR)
            continue;
        if (length < 0 || !writeAll(copy.get(), buffer.data(), static_cast<std::size_t>(length)))
            break;
        offset += length;
    }
    const struct timespec times[2] = {m_status.st_atim, m_status.st_mtim};
    if (length == 0 && ::fchmod(copy.get(), m_status.st_mode & 07777) == 0 && ::futimens(copy.get(), times) == 0
        && ::fsync(copy.get()) == 0)
        return true;
    const int code = errno;
    ::unlinkat(folder, name.constData(), 0);
    errno = code;
    return false;
}

bool RemovalCheckedFile::acceptRename(int folder, const QByteArray& name)
{
    struct stat current {};
    if (!freshStatus(folder, name.constData(), 0, &current) || !isSameFile(current, m_status))
        return false;
    m_status = current;
    return true;
}

} // namespace pairsift
