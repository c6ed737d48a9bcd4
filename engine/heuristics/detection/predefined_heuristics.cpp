/*
 * Matches the piece-placement text of a position against built-in tables and returns or applies
 * what they hold for it. The raw arrays are turned into ordered maps on first request, and the
 * lookups by placement search those maps. For presets, the node's own placement yields keywords,
 * which are run one after another through a parser that changes the node's heuristic bits, its
 * guard list, the thread data and the problem. A malformed square list throws a std::string that
 * is caught one level up and passed to a callback. Solution lines and move hints are only handed
 * back to the caller. The maps are not changed once built, so the one piece of shared state that
 * changes is the atomic callback pointer.
 */
#include "engine/heuristics/detection/predefined_heuristics.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <set>

#include "core/fen.h"
#include "core/heuristic_flags.h"
#include "engine/search/modes/dlfu_squares.h"
#include "engine/state/search_thread_data.h"
#include "problem/chess_problem.h"
#include "platform/locks.h"

namespace tarnwick {

namespace {

// One preset. Two entries with the same placement would merge their keywords into one set in
// PresetTable.
struct TPresetEntry {
    const char* m_szPlacement;
    // An initializer_list does not own its strings' array. It works here because the entries are
    // aggregates with static storage, which keeps the backing arrays alive; an entry filled by
    // assignment from a temporary list would dangle.
    std::initializer_list<const char*> m_keywords;
};
// One hint. The move text gives the piece letter, the origin and the target, with '-' for a quiet
// move and ':' for a capture, as in "Ne2:f4" where a Black pawn stands on f4.
struct THintEntry {
    const char* m_szPlacement;
    const char* m_szMove;
};

// clang-format off
const TPresetEntry kPredefinedHeuristics[] = {
    {"8/4p2k/3pB2p/3p1K1p/2pB3P/2P5/8/7n", {"DLFU(h1,d5,e7)"}},
    {"8/p2p1p1p/p7/8/p3R3/5p2/1n5p/b4K1k", {"LFQMDepth(#4)"}},
    {"8/3p1p1p/3p1p2/3p1B2/8/6pN/5pP1/3K1kbn", {"SafeMode"}},
    {"1R1nN3/K1pP1nr1/B1k2Np1/3b4/P4P2/ppPpp1P1/2R5/6r1", {"AssertBKS(strict)"}},
    {"6Q1/8/8/5r2/2p5/4K3/7p/7k", {"ExtEdge"}},
    {"2b2b2/2B2p1r/1n1r3p/8/1P1P1P2/2n1P1k1/1N3N2/4K2Q", {"AssertBKS(strict)"}},
    {"3n4/K1B2P1q/2p1N1pp/6p1/1p1p2B1/1p1rkP2/R1PbN1R1/3r4", {"DontLetKingMove"}},
    {"n7/3p1p1b/3R1p1r/BN2P3/p5Bq/3pN3/2p1P2n/K1k5", {"AssertBKS(strict)"}},
    {"1K1R4/Bp1Np2B/4p3/2pkN2p/1q1p4/1r1p3n/2P2Pn1/b2R4", {"AssertBKS(strict)"}},
    {"6n1/p2r2P1/3N3p/1P1KR2n/3p1k1N/3r2pP/1p2p3/1R1Bb3", {"LFQMDepth(#4)"}},
    {"8/8/8/8/6R1/2B2p1K/5b2/7k", {"LFQMDepth(#4)"}},
    {"7k/4KR2/5Pq1/8/3B4/5B2/8/8", {"AssertBKS"}},
    {"n7/brp1K3/2R3p1/4Q2P/pkPpN2P/pp3p2/qr6/3b4", {"LFQMDepth(#4)"}},
    {"4n3/4K3/3BpNp1/1R1bP3/pPPk1pr1/2R3pQ/2PPr2n/q4Bb1", {"AssertBKS(strict)", "LFQMDepth(#3)"}},
    {"r5k1/1p1p2p1/N7/1p4N1/1p4p1/8/7Q/bK4n1", {"LFQMDepth(#5)"}},
    {"8/p5p1/4K2p/2p2Pb1/P1NkN1p1/1P1B4/p1P3P1/8", {"DontLetPromotedQueenMove NO"}},
    {"8/3p4/1KBpk3/3p4/P4P2/5P2/1NPPNP2/8", {"LFQMDepth(#4)"}},
};
// Each key gets an empty set of lines in KnownTable, so HasKnownSolutionEntry answers true for it
// even where KnownSolutionLines returns nothing. Keys are compared as text, so a new one must be
// written exactly as the placement string is produced.
const char* const kKnownSolutionKeys[] = {
    "8/8/8/8/7R/7P/6p1/2B1K1kb",
    "8/pp1p4/rrbQ4/kp1n4/1p6/8/P1N5/K7",
    "n1B2b1r/5p1n/1pK2pb1/1N4pq/2p1k1p1/1p4B1/1R1P2P1/2N5",
    "rn4b1/2p3p1/1pB5/p1nP3N/R1P1kBpN/2P5/2KP2P1/2b5",
    "1r6/1n2NNp1/5p2/R1p2B2/4pk1P/2P4R/1Bp3p1/3n1bK1",
    "8/pp2p1K1/4p3/3pPp2/1P1BkP2/4Pp2/2PpnP1P/3Nb3",
    "2R2K2/r2ppB2/1B1k3n/1Pp2P1P/4pP1R/rpN5/nN1P1b2/1q3b2",
    "1bn4q/p2R2pp/4p3/3p2N1/8/3KNP1P/1R5p/4k1n1",
    "8/6pq/p3P1pr/1p1N1p1p/bP2pB1k/1p2N3/1P4K1/8",
    "8/N1PP4/3P4/pp6/1P6/p1p5/rkPp2p1/qn1K2Rb",
    "K7/6p1/2Q3Pb/6p1/6Pp/2Pb3p/6pr/4B2k",
    "8/k1B4K/3N4/pppppppp/8/8/1b6/5R2",
    "8/3p1p1p/3p1p2/3p1B2/8/6pN/5pP1/3K1kbn",
    "1R1nN3/K1pP1nr1/B1k2Np1/3b4/P4P2/ppPpp1P1/2R5/6r1",
    "6Q1/8/8/5r2/2p5/4K3/7p/7k",
    "8/1p1Rp2r/1Pn1P1p1/2pBk1P1/3pN1K1/3P2n1/3P4/3N4",
    "2b2b2/2B2p1r/1n1r3p/8/1P1P1P2/2n1P1k1/1N3N2/4K2Q",
    "4K3/p7/6Rp/1NppkB1r/nBP1p3/4N2n/3p1P2/2b2R2",
    "n4N1n/1p1B1p2/1P5p/2Pk4/1P1p3r/K2PpNp1/2P3R1/6B1",
    "3qr3/1p1pB2p/1P1P4/Pnb2B1N/p5P1/r1p1kN2/P3P3/5K2",
    "8/1p4Pp/1p6/1p6/1p5p/5r1k/5p1p/5Kbr",
    "2b3BB/r2p4/p3P3/1n1N1kpP/2r1N1p1/R2P4/2q1P2P/4b2K",
    "5r1b/1pR4n/5kp1/1pNp2p1/R2P1P1P/4N1Pr/2P5/K4b2",
    "n7/p4RB1/2p1R1B1/r1p3P1/P1P3Pp/2Pp3P/bnP2pNK/3r1k2",
    "7r/p1N1Pb1B/P2p3r/3P1Pp1/3B2Pb/p1Pk1Pp1/P2N2Rp/7K",
    "rb2k3/2p1p1P1/2P4n/PpQP3r/bR2p3/6Bp/1npP4/4K2R",
    "3Q4/r1pP4/n3p3/BNprpbR1/4kbN1/1P3pP1/1nR2p2/5B1K",
    "4b3/K1pN1r2/pPpR1P2/8/1rp2N2/bB4P1/5P2/3R2Bk",
    "8/3prq2/6pQ/4pb1p/2P5/P1pp1P1k/R4P1p/2B3bK",
    "3n4/K1B2P1q/2p1N1pp/6p1/1p1p2B1/1p1rkP2/R1PbN1R1/3r4",
    "7R/n1p1pBk1/2r2pP1/1qN5/3rP1PP/4p1Kb/1Bn5/bQ6",
    "n4b2/2p5/6P1/7K/R2p1p2/pp1k1np1/N3Rp2/5B2",
    "n7/3p1p1b/3R1p1r/BN2P3/p5Bq/3pN3/2p1P2n/K1k5",
    "1K1R4/Bp1Np2B/4p3/2pkN2p/1q1p4/1r1p3n/2P2Pn1/b2R4",
    "4N3/p3b3/6p1/p7/Bp6/kP6/8/1K6",
    "8/6p1/2K2pP1/p3pP2/4P3/PBPpP3/1ppRp3/krrbB3",
    "1b5r/p3pN2/p2B1p2/p6p/Bp6/kP6/1p6/1K6",
    "5R2/8/1p2pBp1/5k2/Bppppp2/1rr2b1P/8/3n2K1",
    "8/5kP1/p1Q5/8/2pp1K2/5p2/4qP2/8",
    "3K1nbr/1p3pp1/6kp/2p2p1R/1p3P2/3Pb3/p1Q1B3/R2N2B1",
    "6n1/p2r2P1/3N3p/1P1KR2n/3p1k1N/3r2pP/1p2p3/1R1Bb3",
    "2K3bN/6n1/kbQ1p3/p6n/p5p1/8/6p1/8",
    "5Q2/8/p7/1p6/8/5K2/3r4/4k1b1",
    "n7/6nb/BB1P1pNq/2PkPN2/5pP1/4pP1p/P1p2bp1/2K5",
    "1b3K2/r1p1B3/2P1p3/1P2k3/8/P1P1NbPp/3N1P2/8",
    "K4br1/B1p1pnp1/2p5/k1N1n3/8/p1p5/Np2B3/6R1",
    "8/8/6p1/5qR1/4QNp1/5R1p/5Kbk/5B1r",
    "n2b4/4B1pN/p7/4pBp1/rpb2kP1/1p6/P2P3P/3KN3",
    "8/6p1/8/8/8/7p/2KB2n1/k6B",
    "4r2n/1R6/2n1p1P1/b3p1Bb/p1ppN1p1/rp3kNp/B1P4P/6K1",
    "8/8/8/5Q2/5p2/p7/1p2p3/kN1K4",
    "1Nb5/2p1pp2/5np1/1pp1rp2/2R4P/1N2kpP1/1K1R4/8",
    "r7/8/2K1Q3/6q1/8/5R2/7p/7k",
    "r1B5/5p1P/P2p2n1/B1P5/P2R2p1/1k2p3/1pN1P1rq/1Kn4b",
    "8/8/5N2/8/3K1N1p/1p3knR/1Pp2prb/n1B2b1B",
    "8/4N3/3pn3/8/4k1K1/2Q2p2/b1p5/8",
    "2r5/1p1p3p/5p1B/3NP3/n2PB2P/P1p4p/1p1p2n1/1rbk1K2",
    "3n4/8/B4R2/4N3/4NK2/p1p3p1/pbPp1PPp/kb1R2rq",
    "2rr4/3pp3/R1p1p2N/8/1pp2BR1/5p1k/4pP2/4K1nb",
    "2K1R1R1/P4p2/3p1k1p/1p2b3/rPpB2P1/1p1P4/rP6/8",
    "7r/k1N2p2/4b3/4p2r/2R5/4PK2/8/7R",
    "8/8/8/8/6R1/2B2p1K/5b2/7k",
    "4Nk1b/p2KN3/6P1/1pPp4/2p5/1P2BP2/1PP1P2r/3rq3",
    "7n/6p1/2KNNpP1/3P2r1/pp3p1P/k1pppP2/nrb1P3/2q5",
    "B2K2n1/3P1p2/np1pk3/4p1RN/2Rp3P/rP5q/4P3/bb6",
    "7k/4KR2/5Pq1/8/3B4/5B2/8/8",
    "2n1r1n1/pQ2p2B/Pp1bP3/6p1/rpP2pPp/8/7P/k6K",
    "n7/brp1K3/2R3p1/4Q2P/pkPpN2P/pp3p2/qr6/3b4",
    "1N1Q3K/nNp4p/2rp3p/Bkp3Pr/4pP2/bP1pP3/P2Pn1q1/8",
    "4n3/4K3/3BpNp1/1R1bP3/pPPk1pr1/2R3pQ/2PPr2n/q4Bb1",
    "r5k1/1p1p2p1/N7/1p4N1/1p4p1/8/7Q/bK4n1",
    "3n2r1/3B4/P4b2/rPN1pp2/pB1kP1P1/P4p2/2R2P2/1K6",
    "8/3p4/1KBpk3/3p4/P4P2/5P2/1NPPNP2/8",
};
// A placement should appear once here: HintsTable assigns by key, so a later entry with the same
// placement would silently replace the earlier one.
const THintEntry kPositionHints[] = {
    {"8/8/8/8/8/5NpB/5pPb/3K1k1n", "Kd1-d2"},
    {"8/8/8/8/8/5NpB/3K1pP1/5kbn", "Kd2-d3"},
    {"8/8/8/8/8/3K1NpB/5pPb/5k1n", "Kd3-e3"},
    {"8/8/8/8/8/4KNpB/5pP1/5kbn", "Ke3-d2"},
    {"8/8/8/8/8/5NpB/3K1pPb/5k1n", "Kd2-d1"},
    {"8/8/8/8/5p2/5NpB/5pPb/3K1k1n", "Nf3-d4"},
    {"8/8/8/8/5p2/5NpB/3K1pPb/5k1n", "Nf3-d4"},
    {"8/8/8/8/5p2/5NpB/3K1pP1/5kbn", "Nf3-d4"},
    {"8/8/8/8/3N1p2/6pB/5pP1/3K1kbn", "Nd4-e2"},
    {"8/8/8/8/3N1p2/6pB/5pPb/3K1k1n", "Nd4-e2"},
    {"8/8/8/8/3N1p2/6pB/3K1pPb/5k1n", "Nd4-e2"},
    {"8/8/8/8/3N1p2/6pB/3K1pP1/5kbn", "Nd4-e2"},
    {"8/8/8/8/5p2/6pB/4NpPb/3K1k1n", "Ne2:f4"},
    {"8/8/8/8/5p2/6pB/3KNpPb/5k1n", "Ne2:f4"},
    {"8/8/8/8/5N2/6pB/5pP1/3K1kbn", "Nf4-e2"},
    {"8/8/8/8/5N2/6pB/5pPb/3K1k1n", "Nf4-e2"},
    {"8/8/8/8/5N2/6pB/3K1pPb/5k1n", "Nf4-e2"},
    {"8/8/8/8/5N2/6pB/3K1pP1/5kbn", "Nf4-e2"},
    {"8/8/8/8/8/6pB/4NpPb/3K1k1n", "Ne2-d4"},
    {"8/8/8/8/8/6pB/4NpP1/3K1kbn", "Ne2-d4"},
    {"8/8/8/8/8/6pB/3KNpP1/5kbn", "Ne2-d4"},
    {"8/8/8/8/8/6pB/3KNpPb/5k1n", "Ne2-d4"},
    {"8/8/8/8/8/3p2pB/4NpP1/3K1kbn", "Ne2-d4"},
    {"8/8/8/8/3N4/6pB/5pP1/3K1kbn", "Nd4-f3"},
    {"8/8/8/8/3N4/6pB/3K1pP1/5kbn", "Nd4-f3"},
    {"8/8/8/8/3N4/6pB/5pPb/3K2kn", "Nd4-f3"},
    {"8/8/8/8/3N4/6pB/3K1pPb/5k1n", "Nd4-f3"},
    {"8/8/8/8/3p4/5NpB/5pPb/3K1k1n", "Nf3:d4"},
    {"8/8/8/8/3p4/5NpB/3K1pPb/5k1n", "Nf3:d4"},
    {"8/8/8/8/3p4/5NpB/3K1pP1/5kbn", "Nf3:d4"},
    {"8/8/8/8/3p1p2/6pB/4NpPb/3K1k1n", "Ne2:d4"},
    {"8/8/8/8/3p1p2/6pB/3KNpPb/5k1n", "Ne2:d4"},
    {"8/8/8/8/5p1N/6pB/3K1pP1/5kbn", "Nh4-f3"},
    {"8/8/8/8/7p/3p1NpB/3K1pPb/5k1n", "Kd2:d3"},
};

// clang-format on

// The two known solutions whose lines are carried; the other keys order nothing.
const std::pair<const char*, const char*> kKnownSolutionLines[] = {
    {"7k/4KR2/5Pq1/8/3B4/5B2/8/8",
     "1. Rf7-f8+ Kh8-h7 2. Rf8-h8+ Kh7:h8 3. f6-f7+ Kh8-h7 4. f7-f8Q Qg6-g5+ 5. Ke7-d7 Qg5-b5+ 6. Bf3-c6 "},
    {"3Q4/r1pP4/n3p3/BNprpbR1/4kbN1/1P3pP1/1nR2p2/5B1K", "1. Qd8-f8 "},
};
// The problem whose solution the hints follow.
constexpr const char* kHintedProblem = "8/3p1p1p/3p1p2/3p1B2/8/6pN/5pP1/3K1kbn";

// Builds the map on the first call; the initialisation of a local static is thread-safe, so
// concurrent first calls are fine. The map is never deleted, so the reference stays valid even
// while other static objects are being destroyed. The transparent std::less<> lets a string_view
// be looked up without making a std::string.
const std::map<std::string, std::set<std::string>, std::less<>>& PresetTable() {
    static const auto* pTable = [] {
        auto* p = new std::map<std::string, std::set<std::string>, std::less<>>;
        // The std::set drops repeated keywords and sorts the rest by bytes, so the order written
        // in the table does not decide the order of application.
        for (const TPresetEntry& e : kPredefinedHeuristics)
            for (const char* k : e.m_keywords) (*p)[e.m_szPlacement].insert(k);
        return p;
    }();
    return *pTable;
}

const std::map<std::string, std::set<std::string>, std::less<>>& KnownTable() {
    static const auto* pTable = [] {
        auto* p = new std::map<std::string, std::set<std::string>, std::less<>>;
        // Indexing alone creates the key with an empty set.
        for (const char* k : kKnownSolutionKeys) (*p)[k];
        // Adds to the sets made above; a placement that appeared only in this list would become a
        // key as well.
        for (const auto& [k, line] : kKnownSolutionLines) (*p)[k].insert(line);
        return p;
    }();
    return *pTable;
}

const std::map<std::string, std::string, std::less<>>& HintsTable() {
    static const auto* pTable = [] {
        auto* p = new std::map<std::string, std::string, std::less<>>;
        for (const THintEntry& e : kPositionHints) (*p)[e.m_szPlacement] = e.m_szMove;
        return p;
    }();
    return *pTable;
}

// Null means that messages are dropped. Being atomic, it can be replaced while another thread is
// applying a preset.
std::atomic<TPresetNotification> g_fnNotify{nullptr};

// substr clamps its length, so a text shorter than the prefix simply compares unequal. Case
// matters here, unlike in EqualsNoCase.
[[nodiscard]] bool StartsWith(std::string_view s, std::string_view p) noexcept { return s.substr(0, p.size()) == p; }
[[nodiscard]] bool EqualsNoCase(std::string_view a, std::string_view b) noexcept {
    // The casts to unsigned char are needed because std::tolower is undefined for negative char
    // values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The squares of a "DLFU(...)" inner text, each once in order of first appearance. A square is a
// file letter a-h (either case) and a rank digit 1-8; anything else is refused with the index of
// the offending character.
std::vector<int> ParsePresetSquares(const std::string& sInner) {
    std::vector<int> v;
    for (std::size_t i = 0; i < sInner.size(); ++i) {
        const char c = sInner[i];
        // Separators are optional and may repeat, so "h1d5" reads the same as "h1, d5".
        if (c == ' ' || c == '\t' || c == ',') continue;
        const char lower = char(std::tolower(static_cast<unsigned char>(c)));
        if (lower < 'a' || lower > 'h')
            throw "Invalid square description at index " + std::to_string(i) + ": " + sInner;
        // The length is tested first, so a file letter at the very end is refused with an index
        // equal to the text's length.
        if (i + 1 >= sInner.size() || sInner[i + 1] < '1' || sInner[i + 1] > '8')
            throw "Invalid square description at index " + std::to_string(i + 1) + ": " + sInner;
        const int sq = (lower - 'a') + 8 * (sInner[i + 1] - '1');
        if (std::find(v.begin(), v.end(), sq) == v.end()) v.push_back(sq);
        // Steps over the rank digit; the loop's own increment then moves past the file letter.
        ++i;
    }
    return v;
}

}  // namespace

std::vector<std::string> PredefinedHeuristicKeywords(std::string_view sPlacement) {
    const auto& t = PresetTable();
    const auto it = t.find(sPlacement);
    if (it == t.end()) return {};
    return {it->second.begin(), it->second.end()};
}

// An empty result has two meanings, an unknown placement or a key without a line;
// HasKnownSolutionEntry tells them apart.
std::vector<std::string> KnownSolutionLines(const std::string& sPlacement) {
    const auto& t = KnownTable();
    const auto it = t.find(sPlacement);
    if (it == t.end()) return {};
    return {it->second.begin(), it->second.end()};
}

// Rebuilds each line from its blank-separated tokens without the move numbers: "1. Qd8-f8 "
// becomes "Qd8-f8".
std::vector<std::string> KnownSolutionLinesForVariants(const std::string& sPlacement) {
    std::vector<std::string> v = KnownSolutionLines(sPlacement);
    for (std::string& sLine : v) {
        // A line containing a comma is returned unchanged, with any move numbers still in it.
        if (sLine.find(',') != std::string::npos) continue;
        std::string sOut;
        std::size_t i = 0;
        while (i < sLine.size()) {
            std::size_t j = sLine.find(' ', i);
            if (j == std::string::npos) j = sLine.size();
            const std::string_view sToken(sLine.data() + i, j - i);
            // Only digits followed by a final dot count as a number, so "12." goes while a lone
            // "." stays.
            const bool bNumber = sToken.size() >= 2 && sToken.back() == '.' &&
                                 std::all_of(sToken.begin(), sToken.end() - 1, [](char c) { return c >= '0' && c <= '9'; });
            // Empty tokens from doubled blanks are skipped and the blank is put before a token, so
            // the result has no leading, trailing or doubled blanks.
            if (!sToken.empty() && !bNumber) sOut += (sOut.empty() ? "" : " ") + std::string(sToken);
            i = j + 1;
        }
        sLine = sOut;
    }
    return v;
}

bool HasKnownSolutionEntry(std::string_view sPlacement) { return KnownTable().find(sPlacement) != KnownTable().end(); }

std::vector<std::pair<std::string, std::string>> PositionHints(const std::string& sPlacement) {
    // The hints belong to this single problem; asking with the placement of a position from inside
    // its solution returns nothing.
    if (sPlacement != kHintedProblem) return {};
    return {HintsTable().begin(), HintsTable().end()};
}

// The last test compares with the hinted problem itself, so the positions listed in HintsTable do
// not count as built in.
bool IsBuiltInPosition(const std::string& sPlacement) {
    return PresetTable().count(sPlacement) != 0 || KnownTable().count(sPlacement) != 0 || sPlacement == kHintedProblem;
}

// Walks the raw array because the map behind PresetTable is sorted and has lost the table order.
std::vector<std::string> PredefinedHeuristicPlacements() {
    std::vector<std::string> v;
    for (const TPresetEntry& e : kPredefinedHeuristics) v.emplace_back(e.m_szPlacement);
    return v;
}

std::size_t PredefinedHeuristicsCount() noexcept { return PresetTable().size(); }
std::size_t KnownSolutionsCount() noexcept { return KnownTable().size(); }
std::size_t PositionHintsCount() noexcept { return HintsTable().size(); }

// The first matching branch wins, and a keyword that matches none is ignored without a message. A
// node without a problem is accepted: the safe mode and depth keywords then change nothing.
void ApplyPredefinedKeyword(TChessboard& node, const std::string& k) {
    TSearchStatePlain& td = ThreadState(node);
    TChessProblem* const pProblem = node.m_pProblem;
    if (StartsWith(k, "DLFU(")) {
        const std::size_t nClose = k.find(')');
        if (nClose == std::string::npos) return;
        // The whole list is parsed before any square is added, so a malformed list adds none of
        // its squares.
        const std::vector<int> v = ParsePresetSquares(k.substr(5, nClose - 5));
        // Squares of Black pawns first, then the others.
        for (const int sq : v)
            if (node.m_board[sq] == BLACK_PAWN) (void)AddDLFUSquare(node, sq);
        for (const int sq : v)
            if (node.m_board[sq] != BLACK_PAWN) (void)AddDLFUSquare(node, sq);
    } else if (EqualsNoCase(k, "SafeMode")) {
        if (pProblem) AtomicStoreByte(pProblem->m_bSafeMode, 1);
    } else if (StartsWith(k, "AssertBKS")) {
        // The three Black king heuristics exclude one another: each branch sets its own bit and
        // clears the other two, so the last such keyword applied decides.
        node.Heur = (node.Heur | SH_ASSERTBLACKKINGSURROUNDED) & ~(SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE);
        // Any other ending, including plain "AssertBKS", switches strictness off.
        td.m_bStrictAssertBKS = EqualsNoCase(k, "AssertBKS(strict)") ? 1 : 0;
    } else if (StartsWith(k, "ExtEdge")) {
        node.Heur = (node.Heur | SH_KEEPKINGWITHINEXTEDGE) & ~(SH_KEEPKINGONTHEEDGE | SH_ASSERTBLACKKINGSURROUNDED);
    } else if (StartsWith(k, "DontLetKingMove")) {
        node.Heur = (node.Heur | SH_KEEPKINGONTHEEDGE) & ~(SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED);
        td.m_bStrictKingOnEdge = 1;
    } else if (StartsWith(k, "DontLetPromotedQueenMove")) {
        // The blank before NO is part of the test; without that suffix the keyword forces the
        // heuristic on.
        if (k.find(" NO") != std::string::npos)
            node.Heur &= ~SH_DONTLETPROMOTEDQUEENMOVE;
        else
            node.Heur |= SH_DONTLETPROMOTEDQUEENMOVE;
    } else if (StartsWith(k, "LFQMDepth(")) {
        const std::size_t nClose = k.find(')');
        if (nClose == std::string::npos) return;
        const std::string v = k.substr(10, nClose - 10);
        // "#n" counts moves and is turned into plies as 2n - 1, so "#4" gives 7 and "#3" gives 5.
        // A number without '#' is taken as it is.
        int n = !v.empty() && v[0] == '#' ? 2 * std::atoi(v.c_str() + 1) - 1 : std::atoi(v.c_str());
        // Catches "#0", an empty text and text that is not a number, since atoi yields 0 for the
        // latter two; all are stored as -1.
        if (n < 1) n = -1;
        if (pProblem) pProblem->m_nLFQMDepth = std::int16_t(n);
    }
}

void ApplyPredefinedAdditionalHeuristics(TChessboard& node) {
    // A position without a preset gives an empty list, which leaves the node untouched.
    ApplyPresetKeywords(node, PredefinedHeuristicKeywords(GetFENString(node, true)));
}

void ApplyPresetKeywords(TChessboard& node, const std::vector<std::string>& vKeywords) {
    // The try encloses the whole loop, so a failing keyword also skips those after it. Nothing is
    // rolled back.
    try {
        for (const std::string& k : vKeywords) ApplyPredefinedKeyword(node, k);
    } catch (const std::string& s) {
        // The pointer is loaded once into a local, so a concurrent reset to null cannot slip in
        // between the test and the call.
        if (const TPresetNotification fn = g_fnNotify.load()) fn("Error occurred in ApplyPredefinedAdditionalHeuristics() : " + s);
    } catch (...) {
        if (const TPresetNotification fn = g_fnNotify.load()) fn("Error occurred in ApplyPredefinedAdditionalHeuristics()");
    }
}

void SetPresetNotification(TPresetNotification fn) noexcept { g_fnNotify.store(fn); }

}  // namespace tarnwick
