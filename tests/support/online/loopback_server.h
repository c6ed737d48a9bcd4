// A tablebase service on 127.0.0.1 for the online tests. It answers "GET /standard?fen=..." in the
// service's JSON shape: canned pages by FEN first, then a responder the test sets, then the
// Gaviota answer (up to three men; "unknown" above). It serves at most nMaxRequests requests of
// at most nMaxRequestBytes each, and stops by itself after nLifetimeMs or when destroyed.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tarnwick::test {

struct TCannedPage {
    int m_nStatus = 200;
    std::string m_sBody;
    int m_nStallMs = 0;     // wait this long before answering (a stalled service)
};

class TLoopbackTablebaseServer {
public:
    struct TLimits {
        int m_nMaxRequests = 400;
        std::size_t m_nMaxRequestBytes = 8192;
        int m_nLifetimeMs = 120000;
    };
    // FEN with blanks -> the page, or nullopt to fall through to the Gaviota answer.
    using TResponder = std::function<std::optional<TCannedPage>(const std::string& sFen)>;

    TLoopbackTablebaseServer() : TLoopbackTablebaseServer(TLimits{}) {}
    explicit TLoopbackTablebaseServer(TLimits limits);
    ~TLoopbackTablebaseServer();
    TLoopbackTablebaseServer(const TLoopbackTablebaseServer&) = delete;
    TLoopbackTablebaseServer& operator=(const TLoopbackTablebaseServer&) = delete;

    // "http://127.0.0.1:<port>/"
    [[nodiscard]] std::string BaseUrl() const;
    // Canned page for a FEN as the client sends it (blanks, not '_'); the move number is ignored.
    void SetCanned(const std::string& sFen, TCannedPage page);
    void SetResponder(TResponder fn);
    // A plain-text page served for "GET <sPath>" (sPath begins with '/'), for the other services
    // of the program's servers.
    void SetPage(const std::string& sPath, TCannedPage page);
    [[nodiscard]] int RequestCount() const noexcept { return m_nRequests.load(); }
    // The FENs asked for, in order (blanks, as decoded).
    [[nodiscard]] std::vector<std::string> Queries() const;
    void Stop();

private:
    void AcceptLoop();
    void Serve(int fd);
    std::optional<TCannedPage> PageFor(const std::string& sFen);

    TLimits m_limits;
    int m_nListen = -1;
    int m_nPort = 0;
    std::atomic<bool> m_bStop{false};
    std::atomic<int> m_nRequests{0};
    mutable std::mutex m_cs;
    std::map<std::string, TCannedPage> m_canned;
    std::map<std::string, TCannedPage> m_pages;
    TResponder m_fnResponder;
    std::vector<std::string> m_vQueries;
    std::vector<std::thread> m_vConnections;
    std::thread m_acceptor;
};

// The FEN without its last two fields (half-move clock and move number).
[[nodiscard]] std::string FenWithoutCounters(const std::string& sFen);

// Whether the Gaviota tables are there.
[[nodiscard]] bool HaveGaviotaTables();
// The service-shaped JSON answer of a position (FEN with blanks) from the Gaviota tables: for up
// to three men the category and dtm (plies, signed for the side to move) of the position and of
// every legal move; above three men, or without tables, category "unknown" and null values.
// nullopt for a FEN that is no valid position.
[[nodiscard]] std::optional<std::string> GaviotaAnswerJson(const std::string& sFen);

}  // namespace tarnwick::test
