// tarnwick-cli links FILE.cp [--problem N] [--open K]: lists the links of each problem's
// description to outside problem databases (and a plain web address when it has no reference):
//   problem N:
//     link K: <text as written> -> <address>
// With --open K (and --problem N when the file holds several problems) the K-th link of that
// problem is opened in the browser: `xdg-open` is started with the address as its one argument,
// never through a shell, and only http/https addresses with a plain host are opened.
#include <iostream>
#include <optional>
#include <string>

#include "online/problem_links.h"
#include "platform/text.h"
#include "problem/chess_problem.h"
#include "problem/problem_file.h"
#include "tools/cli_commands.h"

namespace tarnwick::cli {
namespace {

int RunLinks(std::span<const std::string_view> aArgs) {
    std::string sFile;
    std::optional<long long> onProblem, onOpen;
    for (std::size_t i = 0; i < aArgs.size(); ++i) {
        const std::string_view s = aArgs[i];
        if (s == "--problem") onProblem = ParseCount(TakeValue(aArgs, i), s);
        else if (s == "--open") onOpen = ParseCount(TakeValue(aArgs, i), s);
        else if (!s.empty() && s[0] == '-') throw TUsageError{"unknown argument " + std::string(s)};
        else if (sFile.empty()) sFile = std::string(s);
        else throw TUsageError{"more than one file given"};
    }
    if (sFile.empty()) throw TUsageError{"give FILE.cp"};
    TProblemMap map;
    try {
        ReadProblemFile(platform::Utf8ToWide(sFile), map, false, false);
    } catch (const std::string& s) {
        std::cerr << "error: " << s << '\n';
        return kExitFailed;
    } catch (const std::wstring& s) {
        std::cerr << "error: " << platform::WideToUtf8(s) << '\n';
        return kExitFailed;
    }
    if (onProblem && map.find(std::int32_t(*onProblem)) == map.end()) {
        std::cerr << "error: no problem " << *onProblem << " in " << sFile << '\n';
        return kExitFailed;
    }
    if (onOpen && !onProblem && map.size() != 1) throw TUsageError{"--open needs --problem N for a file of several problems"};
    for (const auto& [nId, pProblem] : map) {
        if (onProblem && nId != *onProblem) continue;
        const std::vector<LinkSegment> vSegments = DescriptionLinks(pProblem->m_sDescription);
        std::vector<const LinkSegment*> vLinks;
        for (const LinkSegment& seg : vSegments)
            if (!seg.m_sUrl.empty()) vLinks.push_back(&seg);
        if (onOpen) {
            if (*onOpen < 1 || std::size_t(*onOpen) > vLinks.size()) {
                std::cerr << "error: problem " << nId << " has " << vLinks.size() << " link(s)\n";
                return kExitFailed;
            }
            const std::string& sUrl = vLinks[std::size_t(*onOpen - 1)]->m_sUrl;
            const std::string sSafe = SanitizeWebAddress(sUrl);
            if (sSafe.empty() || !OpenLink(sUrl)) {
                std::cerr << "error: not opened: " << sUrl << '\n';
                return kExitFailed;
            }
            std::cout << "opened: " << sSafe << '\n';
            return kExitOk;
        }
        std::cout << "problem " << nId << ":\n";
        for (std::size_t k = 0; k < vLinks.size(); ++k)
            std::cout << "  link " << k + 1 << ": " << platform::WideToUtf8(vLinks[k]->m_sText) << " -> "
                      << vLinks[k]->m_sUrl << '\n';
    }
    return kExitOk;
}

const TCommandRegistration s_registration{TCommand{
    "links", "tarnwick-cli links FILE.cp [--problem N] [--open K]",
    "list the problem-database links of the descriptions, or open one in the browser", RunLinks}};

}  // namespace
}  // namespace tarnwick::cli
