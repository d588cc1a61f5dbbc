/*
 * Replaces files through a temporary neighbour and reads them whole under a size limit. A write
 * goes through create, write, flush, close and rename in that order, then syncs the folder.
 * Problems while writing are thrown as PersistError, whereas ReadWholeFile reports system errors
 * in its result. Writes, syncs and reads interrupted by a signal are retried, and Fd keeps early
 * returns and throws from leaking a descriptor.
 */
#include "engine/persist/DurableFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

std::string Describe(const char* step, const std::filesystem::path& path, int err) {
    return std::string("cannot write ") + path.string() + ": " + step + ": " + std::strerror(err);
}

// Closes the descriptor on every path out of the write.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    // Hands over ownership, so the destructor does not close the same number again.
    // WriteFileDurably needs this to check the result of close itself.
    int Release() {
        int f = fd;
        fd = -1;
        return f;
    }
};

bool WriteAll(int fd, std::string_view bytes, int& err) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        // write may take fewer bytes than asked: of 100 it may accept 60, and the loop goes on
        // with the remaining 40.
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

int FsyncRetry(int fd) {
    int r;
    do {
        r = ::fsync(fd);
    } while (r != 0 && errno == EINTR);
    return r;
}

} // namespace

std::filesystem::path TemporaryPathFor(const std::filesystem::path& path) {
    auto tmp = path;
    // Same folder means same filesystem, which rename needs to swap the file in one step.
    // "saves/a.json" gives "saves/.a.json.tmp".
    tmp.replace_filename("." + path.filename().string() + ".tmp");
    return tmp;
}

void WriteFileDurably(const std::filesystem::path& path, std::string_view bytes) {
    const std::filesystem::path tmp = TemporaryPathFor(path);
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");

    Fd file;
    file.fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file.fd < 0) throw PersistError(Describe("create temporary file", tmp, errno));

    int err = 0;
    // Each step runs only if the ones before it succeeded. Flushing before the rename matters:
    // otherwise a power cut could leave the new name on data that never reached the disk. err is
    // saved at once because unlink may change errno.
    const char* failedStep = nullptr;
    if (!WriteAll(file.fd, bytes, err)) {
        failedStep = "write";
    } else if (FsyncRetry(file.fd) != 0) {
        err = errno;
        failedStep = "flush to disk";
    } else if (::close(file.Release()) != 0) {
        err = errno;
        failedStep = "close";
    } else if (::rename(tmp.c_str(), path.c_str()) != 0) {
        err = errno;
        failedStep = "replace the old file";
    }
    if (failedStep) {
        ::unlink(tmp.c_str());
        throw PersistError(Describe(failedStep, path, err));
    }

    // The rename is in the folder's metadata: sync the folder so it survives a power cut.
    Fd dir;
    dir.fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir.fd < 0) throw PersistError(Describe("open folder to sync", folder, errno));
    // EINVAL means this kind of descriptor cannot be synced, so it is not treated as a failure.
    if (FsyncRetry(dir.fd) != 0 && errno != EINVAL) throw PersistError(Describe("sync folder", folder, errno));
}

FileRead ReadWholeFile(const std::filesystem::path& path, std::uintmax_t maxBytes) {
    FileRead result;
    Fd file;
    file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file.fd < 0) {
        if (errno == ENOENT) {
            result.status = ReadStatus::Missing;
        } else {
            result.status = ReadStatus::Failed;
            result.error = std::string("cannot read ") + path.string() + ": " + std::strerror(errno);
        }
        return result;
    }
    // `size` 0: not known before reading.
    auto tooLarge = [&](std::uintmax_t size) {
        result.status = ReadStatus::Failed;
        result.error = "cannot read " + path.string() + ": " + (size ? std::to_string(size) + " bytes, " : "") +
                       "more than the limit of " + std::to_string(maxBytes) + " bytes";
        result.bytes.clear();
        return result;
    };
    struct stat st {};
    // A failed fstat is not an error here; the loop below still enforces the limit.
    if (::fstat(file.fd, &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            result.status = ReadStatus::Failed;
            result.error = "cannot read " + path.string() + ": it is a folder";
            return result;
        }
        // Refuses a large file before reading. A file of exactly maxBytes passes, and size 0 goes
        // on to the loop, since pipes report no size.
        if (st.st_size > 0 && static_cast<std::uintmax_t>(st.st_size) > maxBytes) return tooLarge(st.st_size);
    }
    char buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(file.fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            result.status = ReadStatus::Failed;
            result.error = std::string("cannot read ") + path.string() + ": " + std::strerror(errno);
            result.bytes.clear();
            return result;
        }
        if (n == 0) break;
        // A file that grows while it is read (or has no size, like a pipe) is held to the limit too.
        if (result.bytes.size() + static_cast<std::size_t>(n) > maxBytes) return tooLarge(0);
        result.bytes.append(buffer, static_cast<std::size_t>(n));
    }
    result.status = ReadStatus::Ok;
    return result;
}

} // namespace engine
