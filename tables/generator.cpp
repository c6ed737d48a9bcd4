#include "tables/generator.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <set>
#include <unordered_map>

#include "core/make_move.h"
#include "core/movegen.h"
#include "core/perft.h"
#include "platform/threads.h"
#include "tables/pos_type.h"

namespace tarnwick::tables {
namespace {

constexpr std::uint8_t kUndecided = 0x7F;
constexpr int kMostLevels = 126;  // values must stay below the undecided marker
constexpr std::uint64_t kChunk = 4096;

// A table position as a node: the placement on a root board, then two king "passes" on the
// line so that no castling right survives (castling rights follow from the root and the line)
// and no double step was the last move (so no en-passant right either).
class TTableNode {
public:
    // The node, or null when the placement is no legal position with that side to move.
    TChessboard* SetUp(const TPlacement& placement, bool bWhiteToMove) noexcept {
        TChessboard& root = m_aLine[0];
        root = TChessboard();
        std::memcpy(root.m_board, placement.m_aBoard.data(), 64);
        if (!root.UpdateFromBoard(true)) return nullptr;
        root.m_nMoves = root.m_nRootMoves = bWhiteToMove ? 201 : 200;
        for (int i = 1; i < 3; ++i) {
            m_aLine[i] = m_aLine[i - 1];
            m_aLine[i].m_pParent = &m_aLine[i - 1];
            const auto nSq = std::uint8_t(i == 1 ? placement.m_nWhiteKing : placement.m_nBlackKing);
            m_aLine[i].m_lastMove = TMove{};
            m_aLine[i].m_lastMove.m_from = m_aLine[i].m_lastMove.m_to = nSq;
        }
        TChessboard& node = m_aLine[2];
        if (bWhiteToMove ? node.IsBlackInCheck() : node.IsWhiteInCheck()) return nullptr;
        return &node;
    }

private:
    TChessboard m_aLine[3];
};

bool IsBareKings(const TChessboard& b) noexcept {
    return (b.m_nWhiteQueens | b.m_nWhiteRooks | b.m_nWhiteBishops | b.m_nWhiteKnights | b.m_nWhitePawns |
            b.m_nBlackQueens | b.m_nBlackRooks | b.m_nBlackBishops | b.m_nBlackKnights | b.m_nBlackPawns) == 0;
}

// The node's side to move may capture en passant: the last move was the opponent's double
// step and a pawn of the side to move stands beside it. Such a node is no table position (the
// tables hold boards without that right); its value is worked out from its moves.
bool HasEnPassantRight(const TChessboard& node) noexcept {
    if (!node.m_pParent) return false;
    const int nTo = node.m_lastMove.m_to;
    if (nTo >= 64 || !IsLastMoveDoubleStepTo(node, nTo)) return false;
    const std::uint8_t ucOwn = node.WhiteToMove() ? WHITE_PAWN : BLACK_PAWN;
    return (nTo % 8 > 0 && node.m_board[nTo - 1] == ucOwn) || (nTo % 8 < 7 && node.m_board[nTo + 1] == ucOwn);
}

// What a run reads: the material being made (its values so far, its Black-loses marks) and
// the complete registers of every material a capture or promotion can lead to.
struct TContext {
    std::uint64_t m_nKey = 0;
    const TIndexLayout* m_pLayout = nullptr;
    std::vector<std::uint8_t>* m_paWhite = nullptr;  // values; kUndecided while open
    std::vector<std::uint8_t>* m_paBlackLoses = nullptr;
    std::unordered_map<std::uint64_t, std::shared_ptr<const TGlobalRegister>> m_successors;

    // The stored value of a White-to-move node of any material reached; kUnknownValue when
    // not known (undecided here, unknown there, or no register).
    [[nodiscard]] std::uint8_t WhiteValue(const TChessboard& node) const noexcept {
        const std::uint8_t v = BoardValue(node);
        return HasEnPassantRight(node) ? WithEnPassant(node, v) : v;
    }
    // The value of the board without any en-passant right.
    [[nodiscard]] std::uint8_t BoardValue(const TChessboard& node) const noexcept {
        const std::uint64_t nKey = GetPosTypeKey(node);
        if (m_paWhite && nKey == m_nKey) {
            const std::uint8_t v = (*m_paWhite)[std::size_t(m_pLayout->Encode(node.m_board, node.WhiteKingSquare(),
                                                                               node.BlackKingSquare()))];
            return v == kUndecided ? kUnknownValue : v;
        }
        if (nKey == 0) return IsBareKings(node) ? 0 : kUnknownValue;
        const auto it = m_successors.find(nKey);
        if (it == m_successors.end()) return kUnknownValue;
        return it->second->StoredValue(it->second->IndexOf(node));
    }
    // White may also capture en passant: the board's value v or one more than the longest reply
    // mate after such a capture, whichever is shorter. Only the capture is open beyond v: when v
    // is unknown the capture's mate counts (a caller asking "within n" gets a true answer when
    // it fits, and no proof otherwise).
    [[nodiscard]] std::uint8_t WithEnPassant(const TChessboard& node, std::uint8_t v) const noexcept;
};

// Black to move: every reply leads to a White-to-move position mated within nBound moves (no
// reply: checkmate, not stalemate). nMaxReply gets the longest such mate (0 for checkmate).
bool BlackLosesWithin(const TContext& ctx, TChessboard& node, int nBound, int* pnMaxReply = nullptr) {
    TMove aMoves[kMaxMovesPerNode];
    const std::uint8_t n = GenerateLegalBlackMoves(node, aMoves);
    int nMax = 0;
    bool bMade = false;
    TChessboard child;
    for (std::uint8_t i = 0; i < n; ++i) {
        CopyChild(child, node);
        TMove m = aMoves[i];
        if (MakeBlackMove(child, m, 1) == MAKE_REFUSED) continue;
        bMade = true;
        const std::uint8_t v = ctx.WhiteValue(child);
        if (v == kUnknownValue || v == 0 || int(v) > nBound) return false;
        nMax = std::max(nMax, int(v));
    }
    if (!bMade && !node.IsBlackInCheck()) return false;
    if (pnMaxReply) *pnMaxReply = nMax;
    return true;
}

// Black to move, every reply read: lost (the longest reply mate in *pnMaxReply), not lost (a
// reply escapes, or stalemate), or open (no reply escapes but some value is unknown).
enum class TBlackOutcome : std::uint8_t { Lost, NotLost, Open };
TBlackOutcome BlackOutcome(const TContext& ctx, TChessboard& node, int& nMaxReply) {
    TMove aMoves[kMaxMovesPerNode];
    const std::uint8_t n = GenerateLegalBlackMoves(node, aMoves);
    nMaxReply = 0;
    bool bMade = false, bOpen = false;
    TChessboard child;
    for (std::uint8_t i = 0; i < n; ++i) {
        CopyChild(child, node);
        TMove m = aMoves[i];
        if (MakeBlackMove(child, m, 1) == MAKE_REFUSED) continue;
        bMade = true;
        const std::uint8_t v = ctx.WhiteValue(child);
        if (v == 0) return TBlackOutcome::NotLost;
        if (v == kUnknownValue)
            bOpen = true;
        else
            nMaxReply = std::max(nMaxReply, int(v));
    }
    if (!bMade) return node.IsBlackInCheck() ? TBlackOutcome::Lost : TBlackOutcome::NotLost;
    return bOpen ? TBlackOutcome::Open : TBlackOutcome::Lost;
}

std::uint8_t TContext::WithEnPassant(const TChessboard& nodeIn, std::uint8_t v) const noexcept {
    TChessboard node = nodeIn;
    TMove aMoves[kMaxMovesPerNode];
    const std::uint8_t n = GenerateWhiteMoveList(node, aMoves);
    TChessboard child;
    int nBest = 0;
    for (std::uint8_t m = 0; m < n; ++m) {
        const TMove& move = aMoves[m];
        const bool bEnPassant = node.m_board[move.m_from] == WHITE_PAWN && move.m_from % 8 != move.m_to % 8 &&
                                node.m_board[move.m_to] == EMPTY;
        if (!bEnPassant) continue;
        CopyChild(child, node);
        TMove made = move;
        if (!MakeWhiteMove(child, made)) continue;
        int nReply = 0;
        if (BlackOutcome(*this, child, nReply) == TBlackOutcome::Lost && (nBest == 0 || nReply + 1 < nBest))
            nBest = nReply + 1;
    }
    if (nBest == 0 || nBest > kMostLevels) return v;
    if (v == kUnknownValue || v == 0) return std::uint8_t(nBest);
    return std::min(v, std::uint8_t(nBest));
}

// The value of a White-to-move index from the values one move later: the shortest of
// 1 + (the longest reply mate) over the moves that leave Black lost; 0 when none does;
// kUnknownValue when an unknown value could change that. Broken and illegal indexes give 0.
std::uint8_t Recompute(const TContext& ctx, const TIndexLayout& layout, std::uint64_t nIndex, TTableNode& table) {
    TPlacement placement;
    if (!layout.Decode(nIndex, placement)) return 0;
    TChessboard* pNode = table.SetUp(placement, true);
    if (!pNode) return 0;
    TMove aMoves[kMaxMovesPerNode];
    TChessboard child;
    const std::uint8_t n = GenerateWhiteMoveList(*pNode, aMoves);
    int nBest = 0;
    bool bOpen = false;
    for (std::uint8_t m = 0; m < n; ++m) {
        CopyChild(child, *pNode);
        TMove move = aMoves[m];
        if (!MakeWhiteMove(child, move)) continue;
        int nReply = 0;
        switch (BlackOutcome(ctx, child, nReply)) {
            case TBlackOutcome::Lost:
                if (nBest == 0 || nReply + 1 < nBest) nBest = nReply + 1;
                break;
            case TBlackOutcome::Open: bOpen = true; break;
            default: break;
        }
    }
    // An open move might mate faster than the best proven one, or be the only mate.
    if (bOpen) return kUnknownValue;
    return nBest > kMostLevels ? kUnknownValue : std::uint8_t(nBest);
}

// Runs fn(first, end) over [0, nCount) in chunks on nThreads workers; false when stopped.
bool ParallelFor(std::uint64_t nCount, std::uint32_t nThreads, const std::atomic<bool>* pbStop,
                 const std::function<void(std::uint64_t, std::uint64_t)>& fn,
                 const std::function<void(std::uint64_t)>& fnTick = {}) {
    std::atomic<std::uint64_t> nNext{0};
    std::atomic<bool> bStopped{false};
    auto fnWork = [&] {
        for (;;) {
            if (pbStop && pbStop->load(std::memory_order_relaxed)) {
                bStopped = true;
                return;
            }
            const std::uint64_t nFirst = nNext.fetch_add(kChunk);
            if (nFirst >= nCount) return;
            fn(nFirst, std::min(nCount, nFirst + kChunk));
        }
    };
    if (nThreads <= 1) {
        fnWork();
    } else {
        std::vector<platform::TThread> aThreads;
        for (std::uint32_t t = 0; t < nThreads; ++t) aThreads.emplace_back(fnWork);
        std::vector<platform::TThread*> apThreads;
        for (auto& thread : aThreads) apThreads.push_back(&thread);
        // The calling thread reports progress while the workers run.
        while (!platform::WaitForAll(apThreads, 250))
            if (fnTick) fnTick(std::min(nCount, nNext.load()));
        for (auto& thread : aThreads) thread.Join();
    }
    return !bStopped;
}

// The materials one capture or promotion away.
std::set<std::string> DirectSuccessors(const std::string& sPosType) {
    std::set<std::string> set;
    auto fnAdd = [&](std::string s) {
        if (s.empty()) return;
        if (auto o = CanonicalPosType(s)) set.insert(*o);
    };
    for (std::size_t i = 0; i < sPosType.size(); ++i) {
        fnAdd(sPosType.substr(0, i) + sPosType.substr(i + 1));
        if (sPosType[i] != 'P' && sPosType[i] != 'p') continue;
        const bool bWhite = sPosType[i] == 'P';
        for (char ch : std::string_view(bWhite ? "QRBN" : "qrbn")) {
            std::string s = sPosType;
            s[i] = ch;
            fnAdd(s);
            // Promotion with a capture.
            for (std::size_t j = 0; j < s.size(); ++j)
                if (j != i && (s[j] >= 'a' && s[j] <= 'z') == bWhite) fnAdd(s.substr(0, j) + s.substr(j + 1));
        }
    }
    return set;
}

// Every material reachable from the type (itself excluded), each after all of its own
// successors (the order in which they can be generated).
void AddAfterSuccessors(const std::string& s, std::set<std::string>& seen, std::vector<std::string>& aOrder) {
    for (const auto& t : DirectSuccessors(s)) {
        if (!seen.insert(t).second) continue;
        AddAfterSuccessors(t, seen, aOrder);
        aOrder.push_back(t);
    }
}
std::vector<std::string> SuccessorClosure(const std::string& sPosType) {
    std::set<std::string> seen{sPosType};
    std::vector<std::string> aOrder;
    AddAfterSuccessors(sPosType, seen, aOrder);
    return aOrder;
}

bool LoadSuccessors(TGlobalRegisterMap& map, const std::string& sPosType, TContext& ctx, std::string& sError) {
    for (const auto& s : SuccessorClosure(sPosType)) {
        const std::uint64_t nKey = *KeyFromPosType(s);
        std::string sWhy;
        auto p = map.GetOrLoad(nKey, &sWhy);
        if (!p) {
            sError = "successor table " + s + " is missing or unverified: " + sWhy;
            return false;
        }
        ctx.m_successors.emplace(nKey, std::move(p));
    }
    return true;
}

bool GenerateOne(TGlobalRegisterMap& map, const std::string& sPosType, const TGeneratorOptions& options,
                 TGeneratorResult& result) {
    const std::uint64_t nKey = *KeyFromPosType(sPosType);
    auto pRegister = std::make_shared<TGlobalRegister>(nKey);
    const TIndexLayout& layout = pRegister->Layout();
    const std::uint64_t nCount = layout.IndexCount();
    std::vector<std::uint8_t> aWhite(std::size_t(nCount), kUndecided), aBlackLoses(std::size_t(nCount), 0);
    // Bit 0: a legal White-to-move position; bit 1: a legal Black-to-move position.
    std::vector<std::uint8_t> aLegal(std::size_t(nCount), 0);
    TContext ctx;
    ctx.m_nKey = nKey;
    ctx.m_pLayout = &layout;
    ctx.m_paWhite = &aWhite;
    ctx.m_paBlackLoses = &aBlackLoses;
    if (!LoadSuccessors(map, sPosType, ctx, result.m_sError)) return false;
    int nLongestSuccessor = 0;
    for (const auto& [k, p] : ctx.m_successors) nLongestSuccessor = std::max<int>(nLongestSuccessor, p->LongestMate());

    const std::uint32_t nThreads = std::max<std::uint32_t>(1, options.m_nThreads);
    if (!ParallelFor(nCount, nThreads, options.m_pbStop, [&](std::uint64_t nFirst, std::uint64_t nEnd) {
            TPlacement placement;
            TTableNode node;
            for (std::uint64_t i = nFirst; i < nEnd; ++i) {
                if (!layout.Decode(i, placement)) continue;
                aLegal[i] = std::uint8_t((node.SetUp(placement, true) ? 1 : 0) | (node.SetUp(placement, false) ? 2 : 0));
            }
        })) {
        result.m_bStopped = true;
        return false;
    }
    for (std::uint64_t i = 0; i < nCount; ++i)
        if (!(aLegal[i] & 1)) aWhite[i] = 0;

    for (int nLevel = 1;; ++nLevel) {
        if (nLevel > kMostLevels) {
            result.m_sError = sPosType + ": mates longer than " + std::to_string(kMostLevels) + " moves do not fit";
            return false;
        }
        auto fnTick = [&](std::uint64_t nDone) {
            if (options.m_fnProgress) options.m_fnProgress({sPosType, nLevel, nLongestSuccessor + 1, nDone, 2 * nCount});
        };
        fnTick(0);
        std::atomic<std::uint64_t> nNewBlack{0}, nNewWhite{0};
        // Black to move, lost within nLevel - 1: reads White values of earlier levels only.
        bool bRan = ParallelFor(nCount, nThreads, options.m_pbStop, [&](std::uint64_t nFirst, std::uint64_t nEnd) {
            TPlacement placement;
            TTableNode table;
            std::uint64_t nNew = 0;
            for (std::uint64_t i = nFirst; i < nEnd; ++i) {
                if (aBlackLoses[i] || !(aLegal[i] & 2)) continue;
                if (!layout.Decode(i, placement)) continue;
                TChessboard* pNode = table.SetUp(placement, false);
                if (pNode && BlackLosesWithin(ctx, *pNode, nLevel - 1)) {
                    aBlackLoses[i] = 1;
                    ++nNew;
                }
            }
            nNewBlack += nNew;
        }, fnTick);
        // White to move: a move into a position lost for Black gives the value nLevel. Reads the
        // marks just made; a capture or promotion is judged in its own material.
        bRan = bRan && ParallelFor(nCount, nThreads, options.m_pbStop, [&](std::uint64_t nFirst, std::uint64_t nEnd) {
            TPlacement placement;
            TTableNode table;
            TMove aMoves[kMaxMovesPerNode];
            TChessboard child;
            std::uint64_t nNew = 0;
            for (std::uint64_t i = nFirst; i < nEnd; ++i) {
                if (aWhite[i] != kUndecided) continue;
                if (!layout.Decode(i, placement)) continue;
                TChessboard* pNode = table.SetUp(placement, true);
                if (!pNode) continue;
                const std::uint8_t n = GenerateWhiteMoveList(*pNode, aMoves);
                for (std::uint8_t m = 0; m < n; ++m) {
                    CopyChild(child, *pNode);
                    TMove move = aMoves[m];
                    if (!MakeWhiteMove(child, move)) continue;
                    const bool bLost =
                        GetPosTypeKey(child) == nKey && !HasEnPassantRight(child)
                            ? aBlackLoses[std::size_t(layout.Encode(child.m_board, child.WhiteKingSquare(),
                                                                    child.BlackKingSquare()))] != 0
                            : BlackLosesWithin(ctx, child, nLevel - 1);
                    if (bLost) {
                        aWhite[i] = std::uint8_t(nLevel);
                        ++nNew;
                        break;
                    }
                }
            }
            nNewWhite += nNew;
        }, [&](std::uint64_t nDone) { fnTick(nCount + nDone); });
        if (!bRan) {
            result.m_bStopped = true;
            return false;
        }
        // An en-passant capture reads a successor's mate one move further on.
        if (nNewBlack == 0 && nNewWhite == 0 && nLevel - 2 >= nLongestSuccessor) break;
    }
    for (auto& v : aWhite)
        if (v == kUndecided) v = 0;
    aWhite[0] = kFlagPawn48;  // the slot of index 0 (both kings on a1) carries the flag byte

    const auto path = NewDataFilePath(map.Folders(), sPosType, TPacking::Plain);
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    // The data file first, then its manifest: a run broken in between leaves a table that is
    // not used until it is verified.
    if (!WriteFileAtomically(path, aWhite.data(), aWhite.size(), result.m_sError)) return false;
    const auto oManifest = ManifestOfFile(path, sPosType, nCount, 1, kFlagPawn48);
    if (!oManifest || !WriteManifest(path, *oManifest, result.m_sError)) {
        if (result.m_sError.empty()) result.m_sError = "cannot read back \"" + path.string() + "\"";
        return false;
    }
    pRegister->AttachValues(std::move(aWhite));
    result.m_nLongestMate = pRegister->LongestMate();
    result.m_dataFile = path;
    result.m_nIndexes = nCount;
    result.m_nBytes = nCount;
    map.Insert(std::move(pRegister));
    result.m_asMade.push_back(sPosType);
    return true;
}

}  // namespace

TGeneratorResult GeneratePrecalculatedData(TGlobalRegisterMap& map, std::string_view sPosTypeIn,
                                           const TGeneratorOptions& options) {
    TGeneratorResult result;
    const auto tStart = std::chrono::steady_clock::now();
    const auto oPosType = CanonicalPosType(sPosTypeIn);
    if (!oPosType) {
        result.m_sError = "\"" + std::string(sPosTypeIn) + "\" is no material of one to five men (Q R B N P q r b n p)";
        return result;
    }
    std::vector<std::string> aTypes = SuccessorClosure(*oPosType);
    aTypes.push_back(*oPosType);
    for (const auto& s : aTypes) {
        const std::uint64_t nKey = *KeyFromPosType(s);
        if (auto p = map.GetOrLoad(nKey)) {
            if (s == *oPosType) {
                result.m_dataFile = p->DataFile();
                result.m_nIndexes = p->GetIndexCount();
                result.m_nLongestMate = p->LongestMate();
                result.m_nBytes = p->GetMemorySize();
            }
            continue;
        }
        if (!GenerateOne(map, s, options, result)) {
            result.m_dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
            return result;
        }
    }
    result.m_bOk = true;
    result.m_dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
    return result;
}

std::uint8_t RecomputeValue(TGlobalRegisterMap& map, const TGlobalRegister& reg, std::uint64_t nIndex) {
    TContext ctx;
    std::string sError;
    if (!LoadSuccessors(map, reg.PosType(), ctx, sError)) return kUnknownValue;
    ctx.m_successors.emplace(reg.Key(), std::shared_ptr<const TGlobalRegister>(&reg, [](const TGlobalRegister*) {}));
    TTableNode table;
    return Recompute(ctx, reg.Layout(), nIndex, table);
}

TVerifyResult VerifyPrecalculatedData(TGlobalRegisterMap& map, std::string_view sPosTypeIn,
                                      const TGeneratorOptions& options) {
    TVerifyResult result;
    const auto oPosType = CanonicalPosType(sPosTypeIn);
    if (!oPosType) {
        result.m_sError = "\"" + std::string(sPosTypeIn) + "\" is no material of one to five men";
        return result;
    }
    const std::uint64_t nKey = *KeyFromPosType(*oPosType);
    auto pRegister = std::make_shared<TGlobalRegister>(nKey);
    if (!pRegister->Load(map.Folders(), false, result.m_sError)) return result;
    result.m_dataFile = pRegister->DataFile();
    TContext ctx;
    if (!LoadSuccessors(map, *oPosType, ctx, result.m_sError)) return result;
    ctx.m_successors.emplace(nKey, pRegister);
    const TGlobalRegister& reg = *pRegister;
    const std::uint64_t nCount = reg.GetIndexCount();
    std::atomic<std::uint64_t> nMismatches{0}, nFirst{~0ull};
    const bool bRan = ParallelFor(nCount, std::max<std::uint32_t>(1, options.m_nThreads), options.m_pbStop,
                                  [&](std::uint64_t nBegin, std::uint64_t nEnd) {
        TTableNode table;
        for (std::uint64_t i = std::max<std::uint64_t>(nBegin, 1); i < nEnd; ++i) {
            const std::uint8_t nStored = reg.StoredValue(i);
            const std::uint8_t nExpected = Recompute(ctx, reg.Layout(), i, table);
            if (nExpected == kUnknownValue || nStored != nExpected) {
                ++nMismatches;
                std::uint64_t nOld = nFirst.load();
                while (i < nOld && !nFirst.compare_exchange_weak(nOld, i)) {
                }
            }
        }
    });
    result.m_nChecked = nCount;
    if (!bRan) {
        result.m_sError = "verification stopped";
        return result;
    }
    result.m_nMismatches = nMismatches;
    result.m_nFirstMismatch = nFirst == ~0ull ? 0 : nFirst.load();
    if (result.m_nMismatches != 0) {
        result.m_sError = std::to_string(result.m_nMismatches) + " values of " + *oPosType +
                          " differ from their recomputation (first at index " +
                          std::to_string(result.m_nFirstMismatch) + ")";
        return result;
    }
    const auto oManifest = ManifestOfFile(result.m_dataFile, *oPosType, nCount, 1, kFlagPawn48);
    if (!oManifest || !WriteManifest(result.m_dataFile, *oManifest, result.m_sError)) {
        if (result.m_sError.empty()) result.m_sError = "cannot read back \"" + result.m_dataFile.string() + "\"";
        return result;
    }
    map.RemoveRegister(nKey);
    result.m_bOk = true;
    return result;
}

std::vector<TTableListing> ListPrecalculatedData(const TTableFolders& folders) {
    std::vector<TTableListing> a;
    for (const auto& base : {folders.m_base / "Precalc", folders.m_additional}) {
        std::error_code ec;
        if (base.empty() || !std::filesystem::is_directory(base, ec)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(base, ec)) {
            if (!entry.is_regular_file()) continue;
            const std::string sName = entry.path().filename().string();
            const auto nAt = sName.find(".precalc");
            if (nAt == std::string::npos || sName.ends_with(".manifest") || sName.find(".tmp") != std::string::npos)
                continue;
            std::string sLetters;
            for (char ch : sName.substr(0, nAt))
                if (ch != '_') sLetters += ch;
            const auto oPosType = CanonicalPosType(sLetters);
            if (!oPosType) continue;
            TTableListing listing{*oPosType, entry.path(), false, {}};
            const auto oLayout = TIndexLayout::Create(*oPosType, false);
            listing.m_bVerified = CheckManifest(entry.path(), *oPosType, oLayout->IndexCount(), listing.m_sWhyNot);
            a.push_back(std::move(listing));
        }
    }
    std::sort(a.begin(), a.end(), [](const auto& x, const auto& y) { return x.m_dataFile < y.m_dataFile; });
    return a;
}

}  // namespace tarnwick::tables
