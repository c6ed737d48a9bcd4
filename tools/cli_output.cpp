#include "tools/cli_output.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <iostream>
#include <streambuf>
#include <system_error>

#include "engine/threads/stop_signals.h"
#include "platform/process_start.h"

namespace tarnwick::cli {
namespace {

// std::cout's own buffer, passed every write; the first write it fails stops the run. Unbuffered
// itself, so that what the stream below reports reaches the caller with each write.
class TWatchedOutputBuf final : public std::streambuf {
public:
    TWatchedOutputBuf(std::streambuf* pTarget, bool bClosed) noexcept : m_pTarget(pTarget), m_bClosed(bClosed) {
        if (m_bClosed) RequestDriverStop();
    }

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return Watch(Sync()) ? traits_type::not_eof(c) : c;
        return Watch(!m_bClosed && !traits_type::eq_int_type(m_pTarget->sputc(traits_type::to_char_type(c)),
                                                             traits_type::eof()))
                   ? c
                   : traits_type::eof();
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        if (m_bClosed) return Watch(false) ? n : 0;
        const std::streamsize nDone = m_pTarget->sputn(s, n);
        (void)Watch(nDone == n);
        return nDone;
    }
    int sync() override { return Watch(Sync()) ? 0 : -1; }

private:
    bool Sync() { return !m_bClosed && m_pTarget->pubsync() == 0; }
    static bool Watch(bool bWritten) noexcept {
        if (!bWritten) RequestDriverStop();
        return bWritten;
    }
    std::streambuf* m_pTarget;
    bool m_bClosed;
};

}  // namespace

void WatchStandardOutputWrites() {
    // Never destroyed: std::cout is flushed at the very end of the process, after every static
    // object of the program is gone.
    static TWatchedOutputBuf* const s_pBuf =
        new TWatchedOutputBuf(std::cout.rdbuf(), platform::StandardDescriptorClosedAtStart(STDOUT_FILENO));
    std::cout.rdbuf(s_pBuf);
}

bool OutputLost() noexcept { return DriverStopRequested() || !std::cout; }

TOutputReaderWatch::TOutputReaderWatch() {
    struct stat st {};
    if (::fstat(STDOUT_FILENO, &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) return;
    m_nWake = ::eventfd(0, EFD_CLOEXEC);
    if (m_nWake < 0) return;
    try {
        m_thread = std::thread([nWake = m_nWake] {
            // No events asked for standard output: poll reports its error (the reader gone) alone.
            pollfd a[2] = {{STDOUT_FILENO, 0, 0}, {nWake, POLLIN, 0}};
            while (::poll(a, 2, -1) < 0 && errno == EINTR) {
            }
            if ((a[0].revents & (POLLERR | POLLHUP)) != 0 && a[1].revents == 0) RequestDriverStop();
        });
    } catch (const std::system_error&) {
        // No watch: the first write after the reader left stops the run.
    }
}

TOutputReaderWatch::~TOutputReaderWatch() {
    if (m_thread.joinable()) {
        const std::uint64_t n = 1;
        (void)!::write(m_nWake, &n, sizeof n);
        m_thread.join();
    }
    if (m_nWake >= 0) ::close(m_nWake);
}

}  // namespace tarnwick::cli
