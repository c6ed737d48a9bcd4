// tarnwick-cli links FILE.cp [--problem N] [--open K]: lists the links of each problem's
// description to outside problem databases (and a plain web address when it has no reference):
//   problem N:
//     link K: <text as written> -> <address>
// (problems without links are left out; when no problem has one, one line says so).
// With --open K (and --problem N when the file holds several problems) the K-th link of that
// problem is opened in the browser: `xdg-open` is started with the address as its one argument,
// never through a shell, and only http/https addresses with a plain host are opened.
#include <iostream>
#include <optional>
#include <string>

#include "engine/threads/first_move_threads.h"
#include "online/problem_links.h"
#include "platform/open_url.h"
#include "platform/text.h"
#include "problem/chess_problem.h"
#include "problem/problem_file.h"
#include "tools/cli_commands.h"
#include "tools/cli_output.h"

namespace tarnwick::cli {
namespace {

int RunLinks(std::span<const std::string_view> aArgs) {
    std::string sFile;
    std::optional<long long> onProblem, onOpen;
    bool bOperands = false;  // after "--": no word is an option
    for (std::size_t i = 0; i < aArgs.size(); ++i) {
        const std::string_view s = aArgs[i];
        if (!bOperands && s == "--") bOperands = true;
        else if (bOperands && !sFile.empty()) throw TUsageError{"more than one file given"};
        else if (bOperands) sFile = std::string(s);
        else if (s == "--problem") onProblem = ParseCount(TakeValue(aArgs, i), s);
        else if (s == "--open") onOpen = ParseCount(TakeValue(aArgs, i), s);
        else if (!s.empty() && s[0] == '-') throw TUsageError{"unknown argument " + std::string(s)};
        else if (sFile.empty()) sFile = std::string(s);
        else throw TUsageError{"more than one file given"};
    }
    if (sFile.empty()) throw TUsageError{"give FILE.cp"};
    // The problems are held as their texts and made one at a time, as `read` lists them; a stop
    // ends the read or the listing with the line that says so.
    TProblemTextMap map;
    std::size_t nSkipped = 0;
    std::vector<std::string> vSkipped;
    if (!LoadProblemFile("links", sFile, map, nSkipped, &vSkipped)) return kExitFailed;
    if (onProblem && map.find(std::int32_t(*onProblem)) == map.end()) {
        SayNoSuchProblem(*onProblem, sFile, vSkipped);
        return kExitFailed;
    }
    if (onOpen && !onProblem && map.size() != 1) throw TUsageError{"--open needs --problem N for a file of several problems"};
    std::size_t nWithLinks = 0;
    for (const auto& [nId, sText] : map) {
        if (onProblem && nId != *onProblem) continue;
        if (StopSignalCaught() != 0) EndStopped("links");
        // A listing that can no longer be written ends here, failed (said by EndProgramNow).
        if (OutputLost()) EndProgramNow("links", kExitFailed);
        const std::unique_ptr<TChessProblem> pProblem = TakeProblem(sText, nId);
        if (!pProblem) continue;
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
            // Why an address was not opened is said: the command has no later moment to say it.
            const std::string sWhy = sSafe.empty() ? "only an http or https address with a plain host is opened"
                                                   : platform::OpenWebAddressSayingWhy(sSafe);
            if (!sWhy.empty()) {
                std::cerr << "error: not opened: " << sUrl << ": " << sWhy << '\n';
                return kExitFailed;
            }
            std::cout << "opened: " << sSafe << '\n';
            return kExitOk;
        }
        // Only the problems with links are listed; a file without any says so in one line.
        if (vLinks.empty()) continue;
        ++nWithLinks;
        std::cout << "problem " << nId << ":\n";
        for (std::size_t k = 0; k < vLinks.size(); ++k)
            std::cout << "  link " << k + 1 << ": " << platform::WideToUtf8(vLinks[k]->m_sText) << " -> "
                      << vLinks[k]->m_sUrl << '\n';
    }
    if (nWithLinks == 0) {
        if (onProblem || map.size() == 1)
            std::cout << "problem " << (onProblem ? std::int32_t(*onProblem) : map.begin()->first) << " has no link\n";
        else if (map.empty())
            std::cout << "no problem in " << sFile << '\n';
        else
            std::cout << "none of the " << map.size() << " problems has a link\n";
    }
    return nSkipped == 0 ? kExitOk : kExitFailed;
}

const TCommandRegistration s_registration{TCommand{
    "links", "tarnwick-cli links FILE.cp [--problem N] [--open K]",
    "list the problem-database links of the descriptions, or open one in the browser", RunLinks}};

}  // namespace
}  // namespace tarnwick::cli
