/*
 * Reads, writes, checks and deletes whole files with POSIX calls and the file system library.
 * WriteAllText fills a temporary file, flushes it when durability is on, closes it and then
 * renames it over the target, so the target is replaced only after the earlier steps have
 * succeeded. The write fault, the name counter and the durability flag are atomics shared by the
 * whole process.
 */
#include "engine/io/Files.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "engine/base/Log.h"

namespace engine {
namespace {
namespace fs = std::filesystem;

// -1: no fault; otherwise the byte count after which temp-file writes fail.
std::atomic<long long> g_faultAfter{-1};
// Tells apart the temporaries of one process; the process id in the name tells apart processes.
std::atomic<unsigned> g_tempCounter{0};
std::atomic<bool> g_durable{true};

std::string ErrnoText(int err) { return std::strerror(err); }

// Writes all of `text`, retrying short writes; returns 0 or the errno of the failure.
int WriteAll(int fd, std::string_view text) {
    const long long faultAfter = g_faultAfter.load();
    size_t done = 0;
    while (done < text.size()) {
        size_t chunk = text.size() - done;
        if (faultAfter >= 0) {
            // With a fault after 10 bytes and a text of 25, the first pass is cut to at most 10
            // bytes and ENOSPC follows once 10 are done.
            if (done >= static_cast<size_t>(faultAfter)) return ENOSPC;
            chunk = std::min(chunk, static_cast<size_t>(faultAfter) - done);
        }
        ssize_t n = ::write(fd, text.data() + done, chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<size_t>(n);
    }
    return 0;
}

// Makes the rename itself durable; best effort, since the data is already safe in either name.
void SyncFolder(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}
} // namespace

bool Files::WriteAllText(const fs::path& path, std::string_view text) {
    fs::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    // A hidden, unique name in the same folder, so the rename stays on one file system.
    fs::path temp =
        folder / fmt::format(".{}.tmp-{}-{}", path.filename().string(), ::getpid(), g_tempCounter.fetch_add(1));

    // Callers pass errno as an argument, so it is captured before close and unlink can change it;
    // fd is -1 once the descriptor has been closed.
    auto fail = [&](std::string_view step, int err, int fd) {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        Log::Error(fmt::format("Could not write \"{}\" ({}: {}); the old file is kept", path.string(), step,
                               ErrnoText(err)));
        return false;
    };

    // A new file keeps the permissions of the one it replaces.
    mode_t mode = 0644;
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0) {
        if (S_ISDIR(old.st_mode)) {
            Log::Error(fmt::format("Could not write \"{}\": it is a directory", path.string()));
            return false;
        }
        mode = old.st_mode & 07777;
    }

    // O_EXCL refuses a name that already exists, so no other file is overwritten; a failure here
    // leaves no temporary to remove.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        int err = errno;
        Log::Error(fmt::format("Could not write \"{}\" (create temporary file: {})", path.string(), ErrnoText(err)));
        return false;
    }
    if (int err = WriteAll(fd, text)) return fail("write", err, fd);
    const bool durable = g_durable.load();
    // The data must be on disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    if (durable && ::fsync(fd) != 0) return fail("flush", errno, fd);
    if (::close(fd) != 0) return fail("close", errno, -1);
    if (::rename(temp.c_str(), path.c_str()) != 0) return fail("rename", errno, -1);
    if (durable) SyncFolder(folder);
    return true;
}

std::optional<std::string> Files::ReadAllText(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        // ENOTDIR means a parent in the path is not a folder, so the file is absent too.
        if (err != ENOENT && err != ENOTDIR)
            Log::Error(fmt::format("Could not read \"{}\": {}", path.string(), ErrnoText(err)));
        return std::nullopt;
    }
    struct stat st {};
    // Opening a folder read-only succeeds, so it has to be caught here.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        Log::Error(fmt::format("Could not read \"{}\": it is a directory", path.string()));
        return std::nullopt;
    }
    std::string out;
    // The size is just a hint for the buffer; the loop reads to the end even if the file has
    // grown.
    if (st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
    char buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            Log::Error(fmt::format("Could not read \"{}\": {}", path.string(), ErrnoText(err)));
            return std::nullopt;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

bool Files::Exists(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

void Files::SetDurable(bool durable) { g_durable.store(durable); }

bool Files::Durable() { return g_durable.load(); }

bool Files::Delete(const fs::path& path) {
    if (::unlink(path.c_str()) == 0) return true;
    int err = errno;
    if (err != ENOENT && err != ENOTDIR)
        Log::Error(fmt::format("Could not delete \"{}\": {}", path.string(), ErrnoText(err)));
    return false;
}

namespace detail {
// A limit of 0 fails the first byte, yet an empty text still passes, as WriteAll never enters its
// loop.
void SetFilesWriteFaultAfter(std::optional<std::size_t> bytes) {
    g_faultAfter.store(bytes ? static_cast<long long>(*bytes) : -1);
}
} // namespace detail

} // namespace engine
