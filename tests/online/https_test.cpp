// The certificate check is on: a TLS service on 127.0.0.1 with a self-signed certificate (made
// and served by the openssl tool) is refused, and the error names the certificate.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "online/http_connect.h"
#include "tests/online/online_fixture.h"

namespace tarnwick::test {
namespace {

using THttpsTest = TOnlineTest;

int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t n = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &n);
    ::close(fd);
    return ntohs(addr.sin_port);
}

bool Accepts(int nPort) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(std::uint16_t(nPort));
    const bool b = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return b;
}

TEST_F(THttpsTest, SelfSignedCertificateIsRefused) {
    if (!std::filesystem::exists("/usr/bin/openssl")) GTEST_SKIP() << "the openssl tool is missing";
    ASSERT_EQ(std::system("openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem "
                          "-subj /CN=127.0.0.1 -days 1 >/dev/null 2>&1"),
              0);
    const int nPort = FreePort();
    const std::string sAccept = "127.0.0.1:" + std::to_string(nPort);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::execlp("openssl", "openssl", "s_server", "-accept", sAccept.c_str(), "-cert", "cert.pem", "-key", "key.pem",
                 "-www", "-quiet", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    for (int i = 0; i < 300 && !Accepts(nPort); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    HTTPConnect client("https://127.0.0.1:" + std::to_string(nPort) + "/", THttpLimits{2000, 4000, 65536});
    const THttpResult r = client.GetHTMLPage("standard?fen=8/8/8/8/8/8/8/8_w_-_-_0_1");
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    EXPECT_EQ(r.m_eStatus, THttpStatus::Failed);
    EXPECT_TRUE(r.m_sBody.empty());
    EXPECT_NE(r.m_sError.find("certificate"), std::string::npos) << r.m_sError;
}

}  // namespace
}  // namespace tarnwick::test
