#include "Output.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

namespace ringboard {
namespace {
namespace fs = std::filesystem;

std::atomic<unsigned> gTempCounter{0};

// All of `bytes` to `fd`, retrying short and interrupted writes; 0 or the errno of the failure.
int WriteAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;
        done += static_cast<size_t>(n);
    }
    return 0;
}

std::string Failed(const std::string& target, int err) {
    return fmt::format("cannot write {}: {}", OutputName(target), std::strerror(err));
}

std::string ToStandardOutput(std::string_view bytes) {
    // What the program printed before goes first, in order.
    if (std::fflush(stdout) != 0) return Failed("-", errno);
    if (const int err = WriteAll(STDOUT_FILENO, bytes); err != 0) return Failed("-", err);
    return {};
}

// A FIFO, a device, a terminal: opened and written as it is.
std::string InPlace(const std::string& shown, const fs::path& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return Failed(shown, errno);
    int err = WriteAll(fd, bytes);
    if (::close(fd) != 0 && err == 0) err = errno;
    return err == 0 ? std::string() : Failed(shown, err);
}

// A regular file (or none yet): a new file beside it, renamed over it once whole.
std::string Replace(const std::string& shown, const fs::path& path, std::string_view bytes) {
    fs::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    const fs::path temp =
        folder / fmt::format(".{}.tmp-{}-{}", path.filename().string(), ::getpid(), gTempCounter.fetch_add(1));
    mode_t mode = 0666; // the umask applies, as for any new file
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0) mode = old.st_mode & 07777;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) return Failed(shown, errno);
    int err = WriteAll(fd, bytes);
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && ::rename(temp.c_str(), path.c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(temp.c_str());
        return Failed(shown, err);
    }
    return {};
}

} // namespace

std::string OutputName(const std::string& target) {
    return target == kStandardOutput ? std::string("the standard output") : target;
}

std::string WriteOutput(const std::string& target, std::string_view bytes) {
    if (target.empty()) return "no file name was given";
    if (target == kStandardOutput) return ToStandardOutput(bytes);
    fs::path path = target;
    std::error_code ec;
    // A link is followed to what it names, so the link itself stays (a dangling link gets its
    // target made).
    for (int hops = 0; fs::is_symlink(fs::symlink_status(path, ec)); ++hops) {
        if (hops == 40) return Failed(target, ELOOP);
        const fs::path to = fs::read_symlink(path, ec);
        if (ec) return Failed(target, ec.value());
        path = to.is_absolute() ? to : path.parent_path() / to;
    }
    const fs::file_status status = fs::status(path, ec);
    if (fs::is_directory(status)) return Failed(target, EISDIR);
    if (fs::exists(status) && !fs::is_regular_file(status)) return InPlace(target, path, bytes);
    return Replace(target, path, bytes);
}

} // namespace ringboard
