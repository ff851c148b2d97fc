#pragma once
// A full disk for the tests of what the game does when its files stop growing.
#include <csignal>

#include <sys/resource.h>

namespace testsupport {

/// Files of this process may not grow beyond `bytes` while it lives (a write past that fails, and
/// the signal such a write raises is ignored).
class DiskFull {
public:
    explicit DiskFull(rlim_t bytes) {
        _signal = signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &_before);
        rlimit limit = _before;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~DiskFull() {
        setrlimit(RLIMIT_FSIZE, &_before);
        signal(SIGXFSZ, _signal);
    }
    DiskFull(const DiskFull&) = delete;
    DiskFull& operator=(const DiskFull&) = delete;

private:
    rlimit _before{};
    void (*_signal)(int);
};

} // namespace testsupport
