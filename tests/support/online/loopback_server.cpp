#include "tests/support/online/loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace tarnwick::test {

namespace {

std::string UrlDecode(const std::string& s) {
    std::string r;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            r += char(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            r += s[i] == '+' ? ' ' : s[i];
        }
    }
    return r;
}

void WriteAll(int fd, const std::string& s) {
    std::size_t n = 0;
    while (n < s.size()) {
        const ssize_t k = ::send(fd, s.data() + n, s.size() - n, MSG_NOSIGNAL);
        if (k <= 0) return;
        n += std::size_t(k);
    }
}

}  // namespace

std::string FenWithoutCounters(const std::string& sFen) {
    std::vector<std::string> v;
    std::size_t p = 0;
    while (p < sFen.size()) {
        const std::size_t q = sFen.find(' ', p);
        v.push_back(sFen.substr(p, q == std::string::npos ? std::string::npos : q - p));
        if (q == std::string::npos) break;
        p = q + 1;
    }
    std::string r;
    for (std::size_t i = 0; i < std::min<std::size_t>(v.size(), 4); ++i) r += (i ? " " : "") + v[i];
    return r;
}

TLoopbackTablebaseServer::TLoopbackTablebaseServer(TLimits limits) : m_limits(limits) {
    m_nListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_nListen < 0) throw std::runtime_error("socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;  // a free port
    if (::bind(m_nListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_nListen, 16) != 0)
        throw std::runtime_error("bind/listen on 127.0.0.1");
    socklen_t n = sizeof addr;
    ::getsockname(m_nListen, reinterpret_cast<sockaddr*>(&addr), &n);
    m_nPort = ntohs(addr.sin_port);
    m_acceptor = std::thread([this] { AcceptLoop(); });
}

TLoopbackTablebaseServer::~TLoopbackTablebaseServer() { Stop(); }

void TLoopbackTablebaseServer::Stop() {
    m_bStop = true;
    if (m_acceptor.joinable()) m_acceptor.join();
    std::vector<std::thread> v;
    {
        std::lock_guard lock(m_cs);
        v.swap(m_vConnections);
    }
    for (std::thread& t : v) t.join();
    if (m_nListen >= 0) ::close(m_nListen);
    m_nListen = -1;
}

std::string TLoopbackTablebaseServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(m_nPort) + "/"; }

void TLoopbackTablebaseServer::SetCanned(const std::string& sFen, TCannedPage page) {
    std::lock_guard lock(m_cs);
    m_canned[FenWithoutCounters(sFen)] = std::move(page);
}

void TLoopbackTablebaseServer::SetResponder(TResponder fn) {
    std::lock_guard lock(m_cs);
    m_fnResponder = std::move(fn);
}

void TLoopbackTablebaseServer::SetPage(const std::string& sPath, TCannedPage page) {
    std::lock_guard lock(m_cs);
    m_pages[sPath] = std::move(page);
}

std::vector<std::string> TLoopbackTablebaseServer::Queries() const {
    std::lock_guard lock(m_cs);
    return m_vQueries;
}

void TLoopbackTablebaseServer::AcceptLoop() {
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_limits.m_nLifetimeMs);
    while (!m_bStop && std::chrono::steady_clock::now() < tEnd && m_nRequests < m_limits.m_nMaxRequests) {
        pollfd p{m_nListen, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const int fd = ::accept4(m_nListen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        ++m_nRequests;
        std::lock_guard lock(m_cs);
        m_vConnections.emplace_back([this, fd] { Serve(fd); });
    }
}

std::optional<TCannedPage> TLoopbackTablebaseServer::PageFor(const std::string& sFen) {
    TResponder fn;
    {
        std::lock_guard lock(m_cs);
        m_vQueries.push_back(sFen);
        if (const auto it = m_canned.find(FenWithoutCounters(sFen)); it != m_canned.end()) return it->second;
        fn = m_fnResponder;
    }
    if (fn)
        if (auto page = fn(sFen)) return page;
    if (auto sJson = GaviotaAnswerJson(sFen)) return TCannedPage{200, *sJson, 0};
    return TCannedPage{400, "{\"error\":\"Invalid fen\"}", 0};
}

void TLoopbackTablebaseServer::Serve(int fd) {
    std::string sRequest;
    char aBuf[1024];
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (sRequest.find("\r\n\r\n") == std::string::npos && sRequest.size() < m_limits.m_nMaxRequestBytes &&
           std::chrono::steady_clock::now() < tEnd && !m_bStop) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const ssize_t n = ::recv(fd, aBuf, sizeof aBuf, 0);
        if (n <= 0) break;
        sRequest.append(aBuf, std::size_t(n));
    }
    TCannedPage page{400, "{\"error\":\"bad request\"}", 0};
    const std::string sPrefix = "GET /standard?fen=";
    if (sRequest.starts_with(sPrefix)) {
        const std::size_t nEnd = sRequest.find_first_of(" &", sPrefix.size());
        std::string sFen = UrlDecode(sRequest.substr(sPrefix.size(), nEnd - sPrefix.size()));
        for (char& c : sFen)
            if (c == '_') c = ' ';
        if (auto p = PageFor(sFen)) page = std::move(*p);
    }
    std::string sType = "application/json";
    if (sRequest.starts_with("GET /") && !sRequest.starts_with(sPrefix)) {
        const std::string sPath = sRequest.substr(4, sRequest.find(' ', 4) - 4);
        std::lock_guard lock(m_cs);
        if (const auto it = m_pages.find(sPath); it != m_pages.end()) {
            page = it->second;
            sType = "text/plain";
        }
    }
    for (int t = 0; t < page.m_nStallMs && !m_bStop; t += 10) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!m_bStop) {
        WriteAll(fd, "HTTP/1.1 " + std::to_string(page.m_nStatus) +
                         " X\r\nContent-Type: " + sType + "\r\nConnection: close\r\nContent-Length: " +
                         std::to_string(page.m_sBody.size()) + "\r\n\r\n" + page.m_sBody);
    }
    ::close(fd);
}

}  // namespace tarnwick::test
