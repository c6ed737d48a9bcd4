// tarnwick-cli perft "FEN" DEPTH [--divide]: the leaf count of the legal move tree, made with the
// engine's generators and make-moves; --divide also lists the count under each first move.
#include <chrono>
#include <iostream>
#include <optional>
#include <string>

#include "core/perft.h"
#include "core/types.h"
#include "engine/threads/first_move_threads.h"
#include "tools/cli_commands.h"

namespace tarnwick::cli {
namespace {

// Deeper counts run for days; a depth of 20 already holds more leaves than 64 bits count.
constexpr long long kMaxPerftDepth = 20;

int RunPerft(std::span<const std::string_view> aArgs) {
    std::optional<std::string> osFen;  // given, empty or not: an empty FEN is refused as every bad FEN is
    long long nDepth = -1;
    bool bDivide = false;
    bool bOperands = false;  // after "--": no word is an option
    for (std::size_t i = 0; i < aArgs.size(); ++i) {
        const std::string_view s = aArgs[i];
        if (!bOperands && s == "--")
            bOperands = true;
        else if (!bOperands && s == "--divide")
            bDivide = true;
        else if ((!bOperands && s.starts_with("--")) || (osFen && nDepth >= 0))
            // A word the command does not take is named (a FEN never starts with "--", a depth is a number).
            throw TUsageError{"unknown argument " + std::string(s) + " (perft takes a FEN, a depth and --divide)"};
        else if (!osFen)
            osFen = std::string(s);
        else
            // One range for every depth refused, below or above it.
            nDepth = ParseCount(s, "DEPTH", 0, kMaxPerftDepth);
    }
    if (!osFen || nDepth < 0) throw TUsageError{"perft takes a FEN and a depth"};
    const std::string& sFen = *osFen;

    try {
        TFenPosition position(sFen, int(nDepth) + 1);
        // A right the board allows and the FEN leaves out is dropped from the count: said, as
        // solve says it.
        if (!position.WithheldCastling().empty())
            std::cerr << "note: the FEN withholds castling " << position.WithheldCastling()
                      << " that the board allows; counted without it\n";
        SetStopActivity("counting perft " + std::to_string(nDepth));
        const auto fnStop = [] { return StopSignalCaught() != 0; };
        const auto tStart = std::chrono::steady_clock::now();
        std::uint64_t nNodes = 0;
        if (bDivide && nDepth > 0) {
            for (const auto& [move, nCount] : PerftDivide(position.Node(), int(nDepth), fnStop)) {
                std::cout << MoveToUci(move) << ": " << nCount << '\n';
                nNodes += nCount;
            }
        } else {
            nNodes = Perft(position.Node(), int(nDepth), fnStop);
        }
        const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
        std::cout << nNodes << '\n';
        std::cerr << "perft " << nDepth << ": " << nNodes << " nodes in " << dSeconds << " s\n";
    } catch (const TPerftStopped&) {
        EndStopped("perft");
    } catch (const ChessException& e) {
        std::cerr << "error: " << e.GetText() << '\n';
        return kExitFailed;
    } catch (const std::string& s) {
        std::cerr << "error: " << s << '\n';
        return kExitFailed;
    }
    return kExitOk;
}

const TCommandRegistration s_registration{TCommand{
    "perft", "tarnwick-cli perft \"FEN\" DEPTH [--divide]",
    "count the leaves of the legal move tree of a position (castling and en passant as the FEN declares)",
    RunPerft}};

}  // namespace
}  // namespace tarnwick::cli
