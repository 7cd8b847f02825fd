#pragma once

#include <csignal>

#include <sys/resource.h>

namespace brovanta {

// Caps the size of every file this process writes, until the end of the scope: a write
// past the cap fails with "File too large" (the signal that would end the process is
// ignored meanwhile). Unlike permission bits the cap binds root too, so a test can make a
// write fail part way wherever it runs. Check ok() before relying on it.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        if (getrlimit(RLIMIT_FSIZE, &old_) != 0) return;
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit capped = old_;
        capped.rlim_cur = bytes;
        ok_ = setrlimit(RLIMIT_FSIZE, &capped) == 0;
        if (!ok_) std::signal(SIGXFSZ, oldHandler_);
    }
    ~FileSizeLimit() {
        if (!ok_) return;
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool ok() const { return ok_; }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = SIG_DFL;
    bool ok_ = false;
};

}  // namespace brovanta
