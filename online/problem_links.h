// Links from a problem's description to outside problem databases, and the position search of
// the shown position in two of them.
//
// References (found in an upper-case copy; a one-letter keyword must be a capital in the text
// itself and follow a non-alphanumeric character or the start): "YACPDB=" or 'Y' + number,
// 'P' (PDB), 'A' (Albrecht), 'M' (Meson), 'G' (Gameknot), 'S' (chessStar) + number, and web
// addresses "http://" / "https://". The addresses are built here; opening one goes through
// OpenLink, which accepts only http/https addresses with a plain host, percent-encodes every
// other character a shell or a browser's launcher could read, and starts `xdg-open` with the
// address as its one argument, never through a shell.
#pragma once

#include <string>
#include <vector>

#include "core/chessboard.h"

namespace tarnwick {

struct LinkSegment {
    std::wstring m_sText;   // the piece of the description as written
    std::string m_sUrl;     // the web address; empty for plain text
    std::wstring m_sExtra;  // always empty
    friend bool operator==(const LinkSegment&, const LinkSegment&) = default;
};

// The sites: scheme and host (with a path prefix where the site has one), one per database.
struct TProblemDatabaseSites {
    std::string m_sYacpdb = "http://www.yacpdb.org";
    std::string m_sYacpdbSearch = "https://www.yacpdb.org";
    std::string m_sPdb = "https://www.softdecc.com/pdb";
    std::string m_sAlbrecht = "http://www.dieschwalbe.de";
    std::string m_sMeson = "http://www.mesonproblems.com";
    std::string m_sGameknot = "https://gameknot.com";
    std::string m_sChessStar = "https://www.chessstar.com";
};
[[nodiscard]] const TProblemDatabaseSites& ProblemDatabaseSites() noexcept;

// True when the description holds at least one reference; the segments then cover it whole.
bool BuildProblemDatabaseLinks(const std::wstring& sDescription, std::vector<LinkSegment>& vOut);
// The first "http://" (else "https://") anywhere, up to the next blank or line break: true when
// found, with the text before, the address and the text after as segments.
bool FindTextWebLinks(const std::wstring& sDescription, std::vector<LinkSegment>& vOut);
// The links of a description: references first, else a plain web address.
[[nodiscard]] std::vector<LinkSegment> DescriptionLinks(const std::wstring& sDescription);

// The position search address: 'Y' Yacpdb, any other letter PDB.
[[nodiscard]] std::string BuildPositionQueryAddress(const TChessboard& node, char cDatabase);

// The address as it may be handed to a browser: http or https, a plain host (letters, digits,
// '.', '-', an optional port), every character outside the safe set percent-encoded. Empty when
// the address is refused (another scheme, credentials, an odd host).
[[nodiscard]] std::string SanitizeWebAddress(const std::string& sUrl);
// Opens the sanitized address with `xdg-open`; false when refused or not started.
bool OpenLink(const std::string& sUrl);
// OpenLink of the position search address.
bool OpenPositionInProblemDatabase(const TChessboard& node, char cDatabase);

}  // namespace tarnwick
