#include "online/problem_links.h"

#include <array>
#include <cctype>
#include <string_view>

#include "platform/open_url.h"

namespace tarnwick {

namespace {

bool IsAsciiAlnum(wchar_t c) { return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }
bool IsAsciiDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
wchar_t AsciiUpper(wchar_t c) { return c >= L'a' && c <= L'z' ? wchar_t(c - 32) : c; }

std::wstring Upper(const std::wstring& s) {
    std::wstring r = s;
    for (wchar_t& c : r) c = AsciiUpper(c);
    return r;
}

std::string Narrow(std::wstring_view s) {
    std::string r;
    for (const wchar_t c : s) r += c < 0x80 ? char(c) : '?';
    return r;
}

bool IsWebAddressChar(wchar_t c) {
    return IsAsciiAlnum(c) || std::wstring_view(L"!#$%&'()*+-./=?_").find(c) != std::wstring_view::npos;
}

constexpr std::array<std::wstring_view, 8> kKeywords = {L"YACPDB=", L"P", L"A", L"M", L"Y", L"HTTP", L"G", L"S"};

// The next valid match of the keyword in upper from nStart; npos when none.
std::size_t FindKeyword(const std::wstring& upper, const std::wstring& text, std::wstring_view kw, std::size_t nStart) {
    std::size_t pos = nStart;
    for (;;) {
        const std::size_t i = upper.find(kw, pos);
        if (i == std::wstring::npos || i + kw.size() >= upper.size()) return std::wstring::npos;
        if (i > 0 && IsAsciiAlnum(upper[i - 1])) {
            pos = i + 1;
            continue;
        }
        const wchar_t cNext = upper[i + kw.size()];
        if (kw.size() == 1) {
            if (!IsAsciiDigit(cNext) || text[i] != kw[0]) {
                pos = i + 2;
                continue;
            }
        } else if (kw == L"YACPDB=") {
            if (!IsAsciiDigit(cNext)) {
                pos = i + 8;
                continue;
            }
        } else {  // HTTP
            std::size_t k = i + 4;
            if (k < upper.size() && upper[k] == L'S') ++k;
            if (upper.compare(k, 3, L"://") != 0) {
                pos = i + 4;
                continue;
            }
        }
        return i;
    }
}

}  // namespace

const TProblemDatabaseSites& ProblemDatabaseSites() noexcept {
    static const TProblemDatabaseSites s_sites;
    return s_sites;
}

bool BuildProblemDatabaseLinks(const std::wstring& sDescription, std::vector<LinkSegment>& vOut) {
    vOut.clear();
    const TProblemDatabaseSites& sites = ProblemDatabaseSites();
    std::wstring rest = sDescription;
    for (;;) {
        const std::wstring upper = Upper(rest);
        std::size_t nBest = std::wstring::npos;
        std::wstring_view kwBest;
        for (const std::wstring_view kw : kKeywords) {
            const std::size_t i = FindKeyword(upper, rest, kw, 0);
            if (i < nBest) {
                nBest = i;
                kwBest = kw;
            }
        }
        if (nBest == std::wstring::npos) {
            if (!vOut.empty() && !rest.empty()) vOut.push_back({rest, {}, {}});
            return !vOut.empty();
        }
        std::size_t nEnd = nBest + kwBest.size();
        std::string sUrl;
        if (kwBest == L"HTTP") {
            nEnd = upper.find(L"://", nBest) + 3;
            while (nEnd < rest.size() && IsWebAddressChar(rest[nEnd])) ++nEnd;
            sUrl = Narrow(std::wstring_view(rest).substr(nBest, nEnd - nBest));
        } else {
            const std::size_t nDigits = nEnd;
            while (nEnd < rest.size() && IsAsciiDigit(rest[nEnd])) ++nEnd;
            const std::string sNumber = Narrow(std::wstring_view(rest).substr(nDigits, nEnd - nDigits));
            switch (kwBest[0]) {
            case L'Y': sUrl = sites.m_sYacpdb + "/?id=" + sNumber; break;
            case L'P': sUrl = sites.m_sPdb + "/search.jsp?expression=PROBID='P" + sNumber + "'"; break;
            case L'A': sUrl = sites.m_sAlbrecht + "/search5.php?spalten=ProblemNr&search=" + sNumber; break;
            case L'M': sUrl = sites.m_sMeson + "/meson/pidsearch.pl?pid=" + sNumber + "&type=search"; break;
            case L'G': sUrl = sites.m_sGameknot + "/comment.pl?t=2&k=" + sNumber; break;
            default: sUrl = sites.m_sChessStar + "/en/competitions/standard/annual/annual.php?ELEMENT_ID=" + sNumber; break;
            }
        }
        if (nBest > 0) vOut.push_back({rest.substr(0, nBest), {}, {}});
        vOut.push_back({rest.substr(nBest, nEnd - nBest), sUrl, {}});
        if (nEnd >= rest.size()) return true;
        rest = rest.substr(nEnd);
    }
}

bool FindTextWebLinks(const std::wstring& sDescription, std::vector<LinkSegment>& vOut) {
    vOut.clear();
    const std::wstring upper = Upper(sDescription);
    std::size_t i = upper.find(L"HTTP://");
    if (i == std::wstring::npos) i = upper.find(L"HTTPS://");
    if (i == std::wstring::npos) return false;
    std::size_t nEnd = i;
    while (nEnd < sDescription.size() && sDescription[nEnd] != L' ' && sDescription[nEnd] != L'\t' &&
           sDescription[nEnd] != L'\n' && sDescription[nEnd] != L'\r')
        ++nEnd;
    if (i > 0) vOut.push_back({sDescription.substr(0, i), {}, {}});
    const std::wstring sAddress = sDescription.substr(i, nEnd - i);
    vOut.push_back({sAddress, Narrow(sAddress), {}});
    if (nEnd < sDescription.size()) vOut.push_back({sDescription.substr(nEnd), {}, {}});
    return true;
}

std::vector<LinkSegment> DescriptionLinks(const std::wstring& sDescription) {
    std::vector<LinkSegment> v;
    if (BuildProblemDatabaseLinks(sDescription, v)) return v;
    if (FindTextWebLinks(sDescription, v)) return v;
    return {};
}

std::string BuildPositionQueryAddress(const TChessboard& node, char cDatabase) {
    const bool bYacpdb = cDatabase == 'Y';
    const char* szWhite = bYacpdb ? "KQRBNP" : "KDTLSB";
    auto Token = [&](std::uint8_t ucMan, int nSq) {
        static constexpr std::array<std::uint8_t, 6> kMen = {WHITE_KING, WHITE_QUEEN, WHITE_ROOK,
                                                             WHITE_BISHOP, WHITE_KNIGHT, WHITE_PAWN};
        const bool bWhite = IsWhiteMan(ucMan);
        std::string t;
        t += bWhite ? 'w' : (bYacpdb ? 'b' : 's');
        const std::uint8_t ucKind = PieceKind(ucMan);
        for (std::size_t k = 0; k < kMen.size(); ++k)
            if (PieceKind(kMen[k]) == ucKind) t += szWhite[k];
        t += char('a' + (nSq & 7));
        t += char('1' + (nSq >> 3));
        return t;
    };
    std::string s = bYacpdb ? ProblemDatabaseSites().m_sYacpdbSearch + "/#q/Matrix(%22"
                            : ProblemDatabaseSites().m_sPdb + "/search.jsp?expression=POSITION%3D%27";
    s += Token(WHITE_KING, node.WhiteKingSquare());
    for (int sq = 0; sq < 64; ++sq)
        if (IsWhiteMan(node.m_board[sq]) && node.m_board[sq] != WHITE_KING) s += "%20" + Token(node.m_board[sq], sq);
    s += "%20" + Token(BLACK_KING, node.BlackKingSquare());
    for (int sq = 0; sq < 64; ++sq)
        if (IsBlackMan(node.m_board[sq]) && node.m_board[sq] != BLACK_KING) s += "%20" + Token(node.m_board[sq], sq);
    s += bYacpdb ? "%22)/1" : "%27";
    return s;
}

std::string SanitizeWebAddress(const std::string& sUrl) {
    std::string lower;
    for (const char c : sUrl) lower += char(std::tolower(static_cast<unsigned char>(c)));
    std::size_t nHost = 0;
    if (lower.starts_with("https://")) nHost = 8;
    else if (lower.starts_with("http://")) nHost = 7;
    else return {};
    std::size_t nHostEnd = sUrl.find_first_of("/?#", nHost);
    if (nHostEnd == std::string::npos) nHostEnd = sUrl.size();
    const std::string_view sAuthority = std::string_view(sUrl).substr(nHost, nHostEnd - nHost);
    // A plain host: labels of letters, digits and '-', dots between, an optional numeric port.
    const std::size_t nColon = sAuthority.find(':');
    const std::string_view sHost = sAuthority.substr(0, nColon);
    if (sHost.empty() || sHost.front() == '.' || sHost.front() == '-') return {};
    for (const char c : sHost)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-')) return {};
    if (nColon != std::string_view::npos) {
        const std::string_view sPort = sAuthority.substr(nColon + 1);
        if (sPort.empty() || sPort.size() > 5) return {};
        for (const char c : sPort)
            if (!std::isdigit(static_cast<unsigned char>(c))) return {};
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string r = lower.substr(0, nHost);
    r += sAuthority;
    for (std::size_t i = nHostEnd; i < sUrl.size(); ++i) {
        const auto u = static_cast<unsigned char>(sUrl[i]);
        const bool bEscape = u == '%' && i + 2 < sUrl.size() && std::isxdigit(static_cast<unsigned char>(sUrl[i + 1])) &&
                             std::isxdigit(static_cast<unsigned char>(sUrl[i + 2]));
        if (std::isalnum(u) || std::string_view("-._~/?#&=+,:@!()*").find(char(u)) != std::string_view::npos || bEscape) {
            r += char(u);
        } else {
            r += '%';
            r += kHex[u >> 4];
            r += kHex[u & 15];
        }
    }
    return r;
}

bool OpenLink(const std::string& sUrl) {
    const std::string s = SanitizeWebAddress(sUrl);
    if (s.empty()) return false;
    return platform::OpenWebAddress(s);
}

bool OpenPositionInProblemDatabase(const TChessboard& node, char cDatabase) {
    return OpenLink(BuildPositionQueryAddress(node, cDatabase));
}

}  // namespace tarnwick
