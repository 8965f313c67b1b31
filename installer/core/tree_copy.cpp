/*
 * Copies a tree by recursing on lstat results: links are recreated from readlink, folders are
 * created, filled, then given their mode and times, and regular files are streamed in 64 KiB
 * blocks. Any failure throws CopyFailure with errno and the path from where it happened. copy()
 * catches it and turns it into a ToolResult, so whatever was already written stays.
 */
#include "installer/core/tree_copy.h"

#include "installer/core/install_error.h"
#include "internal/platform/base/unique_fd.h"
#include "internal/platform/base/write_all.h"

#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Carries a failure out of any depth of the recursion to copy(), its only catcher.
struct CopyFailure {
    int err;
    std::string path;
    QString why = {};  // our own reason, where errno would say something else
};

// Reads errno at once, so it must follow the failing call before anything else can change errno.
[[noreturn]] void fail(const std::string &path) { throw CopyFailure{errno, path}; }

void stopIfAsked(const std::stop_token &stop, const std::string &path)
{
    if (stop.stop_requested())
        throw CopyFailure{ECANCELED, path};
}

void keepTimes(const std::string &path, const struct stat &st)
{
    const timespec times[2] = {st.st_atim, st.st_mtim};
    // AT_SYMLINK_NOFOLLOW sets the link's own times, not its target's.
    if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        fail(path);
}

void copyFile(const std::string &from, const std::string &to, const struct stat &st, const std::stop_token &stop)
{
    const tavo::UniqueFd in(::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!in.valid())
        fail(from);
    // O_EXCL makes an existing destination file an error instead of overwriting it; 0600 holds
    // until fchmod gives the source's mode.
    const tavo::UniqueFd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out.valid())
        fail(to);
    std::vector<char> buf(1 << 16);
    for (;;) {
        stopIfAsked(stop, to);
        const ssize_t n = ::read(in.get(), buf.data(), buf.size());
        // A read cut short by a signal is retried.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail(from);
        if (n == 0)
            break;
        // The failed write's errno is still set when writeAll returns.
        if (tavo::writeAll(out.get(), std::string_view(buf.data(), size_t(n))))
            fail(to);
    }
    // The 07777 mask keeps permission, setuid, setgid and sticky bits and drops the file type
    // bits.
    if (::fchmod(out.get(), st.st_mode & 07777) != 0)
        fail(to);
    const timespec times[2] = {st.st_atim, st.st_mtim};
    if (::futimens(out.get(), times) != 0)
        fail(to);
}

void copyEntry(const std::string &from, const std::string &to, const std::stop_token &stop)
{
    stopIfAsked(stop, to);
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0)
        fail(from);
    if (S_ISLNK(st.st_mode)) {
        // A link's st_size is its target's length; resize trims the buffer to what readlink
        // returned.
        std::string target(size_t(st.st_size) + 1, '\0');
        const ssize_t n = ::readlink(from.c_str(), target.data(), target.size());
        if (n < 0)
            fail(from);
        target.resize(size_t(n));
        if (::symlink(target.c_str(), to.c_str()) != 0)
            fail(to);
        keepTimes(to, st);
    } else if (S_ISDIR(st.st_mode)) {
        // Created 0700 so the copy can add entries; the source's mode comes after.
        if (::mkdir(to.c_str(), 0700) != 0)
            fail(to);
        std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(from.c_str()), ::closedir);
        if (!dir)
            fail(from);
        // The names are all read before any recursion, so the errno check below sees only
        // readdir's own failures.
        std::vector<std::string> names;
        // readdir returns null both at the end and on error; errno is cleared first so only a real
        // failure leaves it set.
        errno = 0;
        while (const dirent *e = ::readdir(dir.get())) {
            const std::string name = e->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        if (errno != 0)
            fail(from);
        for (const auto &name : names)
            copyEntry(from + "/" + name, to + "/" + name, stop);
        // Mode and times last: a read-only folder must still take its entries.
        if (::chmod(to.c_str(), st.st_mode & 07777) != 0)
            fail(to);
        keepTimes(to, st);
    } else if (S_ISREG(st.st_mode)) {
        copyFile(from, to, st, stop);
    } else {
        // A pipe, socket or device node has no place in an application bundle.
        throw CopyFailure{EINVAL, from, QStringLiteral("只能复制文件、文件夹和链接")};
    }
}

}  // namespace

namespace TreeCopy {

ToolResult copy(const QString &source, const QString &destination, std::stop_token stop)
{
    try {
        // encodeName gives the local byte form that the system calls take.
        copyEntry(QFile::encodeName(source).toStdString(), QFile::encodeName(destination).toStdString(), stop);
    } catch (const CopyFailure &f) {
        const QString path = QFile::decodeName(f.path.c_str());
        // With no own reason the text is errnoText's; otherwise it is "path: why". err is passed
        // on either way.
        return {1, f.why.isEmpty() ? errnoText(f.err, path) : path + QStringLiteral(": ") + f.why, f.err};
    }
    return {0, {}};
}

}  // namespace TreeCopy
