/*
 * Helpers for the removal tests. A static initializer points HOME and the XDG data and config
 * folders at a private temporary folder before main(), so the desktop Trash that removal uses
 * lives inside it. desktopFileSystemAfter puts a test's check in front of the real Trash move, and
 * nameCallsLike wraps the system's rename, link, unlink and symlink calls so that each one first
 * asks a StepHook and then meets the refusals of the chosen FileSystemKind. The remaining
 * functions read back the Trash's files and .trashinfo records, folder listings and link targets
 * for assertions.
 */
#include "RemovalTestSupport.h"

#include "platform/desktop/Trash.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include <unistd.h>

namespace pairsift::test {
namespace {

QTemporaryDir& homeFolder()
{
    // A function-local static is built on first use, so it already exists when the initializer
    // below runs, whatever the order in which translation units are initialized; it is removed
    // when the program exits.
    static QTemporaryDir folder;
    return folder;
}

// Before main(): nothing has asked GIO for the home or the data folder yet.
const bool isIsolated = [] {
    // setenv with overwrite 1 replaces any value already set, so the user's real home and data
    // folders are never used; the result records whether the temporary folder was made.
    const QByteArray home = QFile::encodeName(homeFolder().path());
    ::setenv("HOME", home.constData(), 1);
    ::setenv("XDG_DATA_HOME", (home + "/.local/share").constData(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/.config").constData(), 1);
    return homeFolder().isValid();
}();

} // namespace

QString isolatedHome()
{
    // A folder that could not be made fails the calling test instead of aborting, and its path is
    // still returned.
    EXPECT_TRUE(isIsolated);
    return homeFolder().path();
}

RemovalFileSystem desktopFileSystem()
{
    return RemovalFileSystem::withTrash(moveToTrash, isInTrash);
}

RemovalFileSystem desktopFileSystemAfter(std::function<bool(const QString& path, Error* error)> before)
{
    return RemovalFileSystem::withTrash([before = std::move(before)](int folder, const QByteArray& name,
                                            const QString& path, const std::function<bool()>& mayMove, Error* error) {
        // When before returns false, && skips moveToTrash, so the file stays in place and the
        // caller sees the error that before set.
        return before(path, error) && moveToTrash(folder, name, path, mayMove, error);
    }, isInTrash);
}

namespace {

// Takes everything after the last '/': "/tmp/x/a.txt" gives "a.txt", and a name without '/' gives
// lastIndexOf -1, so mid(0) returns it whole.
QByteArray lastComponent(const char* name)
{
    const QByteArray path(name);
    return path.mid(path.lastIndexOf('/') + 1);
}

// Fails the way a system call does: errno carries the code and the result is -1.
int failed(int code)
{
    errno = code;
    return -1;
}

} // namespace

NameCalls nameCallsLike(FileSystemKind kind, StepHook before)
{
    const NameCalls system = NameCalls::system();
    const bool isShort = kind == FileSystemKind::ShortNames;
    // Only the short-names kind refuses: a last component of 144 bytes or more fails with
    // ENAMETOOLONG.
    const auto tooLong = [isShort](const QByteArray& name) { return isShort && name.size() > shortNameLimit; };
    // Without a hook every call goes on (0). The hook sees last components only; unlink reports an
    // empty to and symlink an empty from, so the link's target is never shown to it.
    const auto ask = [before](const char* call, const char* from, const char* to) {
        return before ? before({call, lastComponent(from), lastComponent(to)}) : 0;
    };
    NameCalls calls;
    // The hook is asked before the kind's refusals, so a hook that counts calls also counts the
    // ones the file system would refuse.
    calls.renameat2 = [=](int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
        if (const int code = ask("rename", from, to))
            return failed(code);
        // Only a rename with flags is refused with EINVAL on these kinds; flags 0 reaches the
        // system call.
        if (flags != 0 && (kind == FileSystemKind::NoRenameFlags || kind == FileSystemKind::NoFlagsNoLinks))
            return failed(EINVAL);
        if (tooLong(lastComponent(to)))
            return failed(ENAMETOOLONG);
        return system.renameat2(fromFolder, from, toFolder, to, flags);
    };
    calls.linkat = [=](int fromFolder, const char* from, int toFolder, const char* to) {
        if (const int code = ask("link", from, to))
            return failed(code);
        if (kind == FileSystemKind::NoHardLinks || kind == FileSystemKind::NoFlagsNoLinks)
            return failed(EPERM);
        if (tooLong(lastComponent(to)))
            return failed(ENAMETOOLONG);
        return system.linkat(fromFolder, from, toFolder, to);
    };
    calls.unlinkat = [=](int folder, const char* name) {
        if (const int code = ask("unlink", name, ""))
            return failed(code);
        return system.unlinkat(folder, name);
    };
    calls.symlinkat = [=](const char* target, int folder, const char* name) {
        if (const int code = ask("symlink", "", name))
            return failed(code);
        if (tooLong(lastComponent(name)))
            return failed(ENAMETOOLONG);
        return system.symlinkat(target, folder, name);
    };
    // Reports 143 for the short-names kind, so code that sizes its names from nameMax stays within
    // what tooLong lets through.
    calls.nameMax = [=](int folder) { return isShort ? long(shortNameLimit) : system.nameMax(folder); };
    return calls;
}

StepHook crashingAt(int step)
{
    // The counter is shared, so every copy of the hook captured by the NameCalls lambdas counts
    // the same calls. With step 3, calls 1 and 2 get 0, call 3 throws, and calls 4 on fail with
    // EIO.
    auto calls = std::make_shared<int>(0);
    return [step, calls](const NameStep&) {
        if (++*calls == step)
            throw std::runtime_error("simulated crash");
        return *calls > step ? EIO : 0;
    };
}

QString trashFolder()
{
    return isolatedHome() + QStringLiteral("/.local/share/Trash");
}

QList<TrashedFile> trashedFiles()
{
    QList<TrashedFile> files;
    const QString trash = trashFolder();
    for (const QString& name : folderEntries(trash + QStringLiteral("/files"))) {
        // Each entry in files/ must have its record at info/<entry name>.trashinfo.
        QFile info(trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo"));
        EXPECT_TRUE(info.open(QIODevice::ReadOnly)) << "no .trashinfo for " << name.toStdString();
        const QList<QByteArray> lines = info.readAll().trimmed().split('\n');
        EXPECT_EQ(lines.value(0), QByteArray("[Trash Info]"));
        TrashedFile file;
        for (const QByteArray& line : lines) {
            // mid(5) skips "Path=" and the rest is percent-decoded; mid(13) skips "DeletionDate=",
            // whose value only has to parse as an ISO date.
            if (line.startsWith("Path="))
                file.originalPath = QUrl::fromPercentEncoding(line.mid(5));
            else if (line.startsWith("DeletionDate=")) {
                EXPECT_TRUE(QDateTime::fromString(QString::fromLatin1(line.mid(13)), Qt::ISODate).isValid());
            }
        }
        EXPECT_TRUE(file.originalPath.startsWith(QLatin1Char('/'))) << "no absolute Path= for " << name.toStdString();
        QFile content(trash + QStringLiteral("/files/") + name);
        // content stays empty when the entry cannot be opened for reading.
        if (content.open(QIODevice::ReadOnly))
            file.content = content.readAll();
        files.append(file);
    }
    return files;
}

QStringList trashedPaths(const QString& folder)
{
    QStringList paths;
    for (const TrashedFile& file : trashedFiles()) {
        // The added '/' keeps a sibling such as "/tmp/ab" from counting as below "/tmp/a".
        if (file.originalPath.startsWith(folder + QLatin1Char('/')))
            paths.append(file.originalPath);
    }
    paths.sort();
    return paths;
}

QStringList folderEntries(const QString& folder)
{
    // Hidden and System add dot names and entries such as broken links; NoDotAndDotDot drops "."
    // and "..". Sorting makes the result comparable with a literal list.
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

QString linkTarget(const QString& path)
{
    char buffer[4096];
    // readlink fails with -1 for anything that is not a link, including a missing path, which
    // gives a null QString; it adds no terminator, so the target is built from the returned
    // length.
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), buffer, sizeof buffer);
    return length < 0 ? QString() : QFile::decodeName(QByteArray(buffer, length));
}

} // namespace pairsift::test
