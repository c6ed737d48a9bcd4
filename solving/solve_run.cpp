#include "solving/solve_run.h"

#include "solving/online_prefetch.h"
#include "solving/register_mates.h"
#include "solving/short_mate_probes.h"
#include "solving/table_use.h"
#include "solving/user_moves.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/fen.h"
#include "solving/user_moves.h"

#include "engine/threads/first_move_threads.h"

namespace tarnwick {

TSolveRun::~TSolveRun() {
    RequestStop();
    Join();
}

std::optional<TRunKind> ChooseRunKind(bool bAtStart, bool bWhiteToMove, int nPliesLeft) noexcept {
    if (nPliesLeft <= 0) return std::nullopt;
    if (bAtStart) return TRunKind::StartPosition;
    return bWhiteToMove ? TRunKind::LaterPosition : TRunKind::BestDefence;
}

namespace {

// A later-position run works on the shown position as a child of the line it was played on: the
// line's nodes are copied into the run's problem, which outlives the run.
void KeepShownLine(TPositionProblem& work, const TChessboard& shown) {
    std::size_t n = 0;
    for (const TChessboard* q = shown.m_pParent; q && n < std::size_t(kNodeStackSize); q = q->m_pParent) ++n;
    work.m_pLine.reset();
    work.m_problem.m_pLineParent = nullptr;
    if (n == 0) return;
    work.m_pLine = std::make_unique<TChessboard[]>(n);
    const TChessboard* q = shown.m_pParent;
    for (std::size_t i = 0; i < n; ++i, q = q->m_pParent) {
        TChessboard& c = work.m_pLine[i];
        std::memcpy(static_cast<void*>(&c), q, sizeof(TChessboard));
        c.m_pSearchData = nullptr;   // boards to read, never searched
        c.m_pProblem = &work.m_problem;
        c.m_pParent = i + 1 < n ? &work.m_pLine[i + 1] : nullptr;
    }
    work.m_problem.m_pLineParent = &work.m_pLine[0];
}

}  // namespace

std::unique_ptr<TPositionProblem> MakePositionProblem(const TChessboard& node, int nPliesLeft, std::string& sError) {
    if (nPliesLeft <= 0) {
        sError = "no plies are left";
        return nullptr;
    }
    auto p = std::make_unique<TPositionProblem>();
    const std::string sFen = GetFENString(node, false);
    const bool bWhite = (nPliesLeft & 1) != 0;
    const bool bOk = bWhite ? SetUpProblemFromFen(p->m_problem, p->m_history, sFen, (nPliesLeft + 1) / 2, sError)
                            : SetUpDefenceFromFen(p->m_problem, sFen, nPliesLeft / 2, sError);
    if (!bOk) return nullptr;
    if (bWhite) KeepShownLine(*p, node);
    return p;
}

bool TSolveRun::Start(TChessProblem& problem, const TSolveRequest& request, std::function<void()> fnDone) {
    if (IsRunning()) return false;
    Join();
    m_pPosition.reset();
    return Launch(problem, problem, TRunKind::StartPosition, request, std::move(fnDone));
}

bool TSolveRun::StartPosition(TChessProblem& subject, std::unique_ptr<TPositionProblem> pWork, TRunKind eKind,
                              const TSolveRequest& request, std::function<void()> fnDone) {
    if (IsRunning() || !pWork || eKind == TRunKind::StartPosition) return false;
    Join();
    m_registerKeys = {};
    m_registerReplies = {};
    m_pPosition = std::move(pWork);
    return Launch(subject, m_pPosition->m_problem, eKind, request, std::move(fnDone));
}

bool TSolveRun::Launch(TChessProblem& subject, TChessProblem& problem, TRunKind eKind, const TSolveRequest& request,
                       std::function<void()> fnDone) {
    m_pProblem = &subject;
    m_pWork = &problem;
    m_eKind = eKind;
    m_bFinished = false;
    m_bStopRequested = false;
    {
        std::lock_guard control(m_controlMutex);
        m_bPauseWanted = false;
        m_nPauseThread = kAllThreads;
        m_excluded = {};
    }
    m_tStart = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(m_mutex);
        m_outcome = {};
        m_vKeysSoFar.clear();
        m_threats.clear();
        m_longest = TLongestDefence{};
        m_vKeyMoves.clear();
        m_vLongMates.clear();
        m_ucDefenceResult = RESULT_NO_MATE;
        m_onlyReply.reset();
        m_eliminated.reset();
        m_stored.reset();
    }
    m_bMateWithoutSearch = false;
    // Keys (or refutations) reach the window through the engine's report, on the search threads,
    // under the run's lock; the window copies them out when it paints.
    m_fnPreviousSolutions = problem.m_fnSolutions;
    problem.m_fnSolutions = [this](std::uint32_t nMove, const char* szText, std::uint32_t, const wchar_t*) {
        if (!szText) return;   // the end-of-run report carries no new key
        const TMove move = std::bit_cast<TMove>(nMove);
        std::lock_guard lock(m_mutex);
        for (const TMove& m : m_vKeysSoFar)
            if (IsSameMove(m, move)) return;
        m_vKeysSoFar.push_back(move);
    };
    m_fnPreviousHeuristicsDialog = problem.m_fnHeuristicsDialog;
    m_heuristicsChoice.reset();
    m_bHeuristicsCancelled = false;
    if (m_fnHeuristicsDialog) {
        problem.m_fnHeuristicsDialog = [this](TChessProblem& p, TChessboard& node) {
            std::lock_guard lock(m_heuristicsMutex);
            if (m_bHeuristicsCancelled) return false;   // the run is stopping: no second question
            const TProblemEngineHooks& hooks = GetProblemEngineHooks();
            if (m_heuristicsChoice) {
                // The run's choice, for a root with the board it was made on.
                if (std::equal(std::begin(node.m_board), std::end(node.m_board), m_heuristicsChoice->m_aBoard.begin())) {
                    node.Heur = m_heuristicsChoice->m_nHeur;
                    node.HeurParams = m_heuristicsChoice->m_nHeurParams;
                    if (hooks.fnRestoreSearchState && node.m_pSearchData)
                        hooks.fnRestoreSearchState(node, m_heuristicsChoice->m_aSearchState);
                    if (node.Heur == 0) node.m_ucSearchType = 2;
                }
                return true;
            }
            const auto t0 = std::chrono::steady_clock::now();
            const bool bOk = m_fnHeuristicsDialog(p, node);
            {
                std::lock_guard control(m_controlMutex);
                m_excluded += std::chrono::steady_clock::now() - t0;
            }
            if (bOk) {
                THeuristicsSnapshot s;
                std::copy(std::begin(node.m_board), std::end(node.m_board), s.m_aBoard.begin());
                s.m_nHeur = node.Heur;
                s.m_nHeurParams = node.HeurParams;
                if (hooks.fnSaveSearchState && node.m_pSearchData) hooks.fnSaveSearchState(node, s.m_aSearchState);
                m_heuristicsChoice = s;
            } else {
                m_bHeuristicsCancelled = true;
            }
            return bOk;
        };
    }
    m_bRunning.store(true, std::memory_order_release);
    // The one reset of the run, before its thread exists: no stop or pause of an earlier run is
    // left over, and one asked for from now on counts for this run.
    problem.m_RunControl.Reset();
    m_nPhase.store(0, std::memory_order_release);
    const TBruteForceMode eBrute = eKind == TRunKind::StartPosition ? BruteForceModeFor(problem, m_eBruteForce)
                                                                     : TBruteForceMode::Off;
    const bool bRegression = m_bRegressionPass;
    const std::optional<tables::TTableFolders> tableFolders = m_tableFolders;
    const bool bUseDatabase = m_bUseDatabase && !bRegression && eKind == TRunKind::StartPosition;
    const std::function<bool(int)> fnAcceptThreads = m_fnAcceptThreads;
    const TPhaseSolver fnEngine = m_fnEngine ? m_fnEngine : TPhaseSolver(SolveProblemWithThreads);
    m_bFromTables = false;
    m_thread = std::thread([this, &subject, &problem, eKind, eBrute, bRegression, bUseDatabase, fnAcceptThreads,
                            fnEngine, tableFolders, request, fnDone = std::move(fnDone)] {
        const bool bAllSolutions = request.m_bAllSolutions;
        // What the solved problem's register already proves about the position, read before any
        // search. The subject lives while the run does (the file commands free problems only once
        // no run is left) and its register is not reloaded meanwhile (the window is busy).
        if (&subject != &problem && problem.GetPosition()) {
            if (eKind == TRunKind::BestDefence) m_registerReplies = ReadRegisterReplies(*problem.GetPosition(), subject);
            if (eKind == TRunKind::LaterPosition) {
                TChessboard root = PlainCopy(*problem.GetPosition());
                root.m_pParent = nullptr;
                m_registerKeys = MatingMovesFromRegister(root, subject);
            }
        }
        // The engine resets the run-control word as it starts (a stop for all threads survives,
        // a pause does not), so a stop or pause asked for by the window just after the start
        // could be lost: until the run ends, a watcher puts back what the window asked for.
        std::atomic<bool> bEnded{false};
        std::thread watcher([this, &problem, &bEnded] {
            while (!bEnded.load(std::memory_order_acquire)) {
                if (m_bStopRequested.load()) {
                    problem.RequestStop();
                } else {
                    std::lock_guard control(m_controlMutex);
                    if (m_bPauseWanted && problem.m_RunControl.Load().m_eState == RunState::Run)
                        (void)problem.m_RunControl.RequestPause(m_nPauseThread);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        TSolveOutcome outcome;
        TSearchResult ucDefence = RESULT_NO_MATE;
        TLongestDefence longest;
        std::vector<int> vKeyMoves;
        std::vector<std::pair<TMove, int>> vLongMates;
        std::optional<TTableDefence> fromTables;
        std::optional<TTableKeys> tableKeys;
        std::optional<TOnlyReply> onlyReply;
        std::optional<TEliminatedDefence> eliminated;
        std::optional<TStoredAnswer> stored;
        const int nStartPlies = problem.m_nSearchPlies > 0 ? problem.m_nSearchPlies : problem.m_nPlies;
        // Whether the tables cover the root decides the precalculated-data bit the engine reads;
        // a long root of few men no table covers asks for its online answer first (switch on only).
        if (problem.GetPosition() && !m_bStopRequested.load()) {
            TChessboard& root = *problem.GetPosition();
            if (eKind == TRunKind::StartPosition) {
                (void)UpdateRootRegisterUse(root, nStartPlies, true);
            } else if (eKind == TRunKind::LaterPosition && !AdmitPrecalculatedData(root, root.m_nMoves, false)) {
                (void)PrefetchRootOnlineAnswer(root, std::nullopt);
            } else if (eKind == TRunKind::BestDefence) {
                // The defence search runs without heuristics: the tables' admission of its node is
                // decided before it, as for the search that follows a heuristic pass.
                (void)AdmitPrecalculatedData(root, root.m_nMoves, false);
            }
        }
        if (eKind == TRunKind::BestDefence && tableFolders && problem.GetPosition()) {
            try {
                tables::TGlobalRegisterMap map(*tableFolders);
                KeepToRunTableBudget(map);
                fromTables = DefenceFromTables(PlainCopy(*problem.GetPosition()), map);
            } catch (...) {
                fromTables.reset();
            }
        }
        if (fromTables) {
            // Every reply decided by a verified table: no search.
            m_bFromTables = true;
            outcome.m_eCompletion = TSearchCompletion::Complete;
            if (fromTables->m_bRefuted) {
                outcome.m_vKeys = fromTables->m_vMoves;
            } else {
                ucDefence = RESULT_MATE;
                longest.m_vBest = fromTables->m_vMoves;
                longest.m_nMateMoves = fromTables->m_nMateMoves;
                longest.m_nLegalReplies = fromTables->m_nLegalReplies;
                longest.m_bComplete = true;
            }
        } else if (eKind == TRunKind::BestDefence && (onlyReply = OnlyReplyOf(problem, bAllSolutions))) {
            // Reported without a search: the only reply (with all solutions wanted, only when the
            // register proves that it does not defend either).
            outcome.m_eCompletion = TSearchCompletion::Complete;
            if (onlyReply->m_bMateKnown) ucDefence = RESULT_MATE;
        } else if (eKind == TRunKind::BestDefence) {
            const TChessboard* pPos = problem.GetPosition();
            // A long position the solved problem's register knows well enough is answered from it.
            std::optional<TRegisterDefence> fromRegister;
            if (pPos && &subject != &problem && !m_bStopRequested.load()) {
                const TChessboard* pStart = subject.GetPosition();
                fromRegister = BestDefenceFromRegister(*pPos, subject, pStart ? pStart->m_nRootMoves : subject.m_nPlies,
                                                       bAllSolutions, &m_bStopRequested);
            }
            if (fromRegister && fromRegister->m_ucAnswer == 0) {
                outcome.m_vKeys = fromRegister->m_vMoves;
                outcome.m_eCompletion = TSearchCompletion::Complete;
            } else if (fromRegister) {
                m_bMateWithoutSearch = true;
                outcome.m_eCompletion = TSearchCompletion::Complete;
                ucDefence = RESULT_MATE;
                longest.m_vBest = fromRegister->m_vMoves;
                longest.m_nMateMoves = (fromRegister->m_nMatePlies + 1) / 2;
                longest.m_nLegalReplies = fromRegister->m_nLegalReplies;
                longest.m_bComplete = true;
                if (longest.m_nLegalReplies > 1 && !m_bStopRequested.load()) {
                    try {
                        longest.m_onlyShortMateEscape = FindOnlyReplyAvoidingShortMate(*pPos);
                    } catch (...) {
                        longest.m_onlyShortMateEscape.reset();
                    }
                }
            } else if (pPos && pPos->m_nMoves > 11 && AreAllRepliesProvedMated(PlainCopy(*pPos), m_registerReplies)) {
                // The register and the quick checks prove every reply mated: no engine run.
                m_bMateWithoutSearch = true;
                outcome.m_eCompletion = TSearchCompletion::Complete;
                ucDefence = RESULT_MATE;
            } else {
                TBestDefenceOutcome defence = SolveBestDefence(problem, &subject != &problem ? &subject : nullptr);
                outcome.m_vKeys = std::move(defence.m_vRefutations);
                outcome.m_eCompletion = defence.m_eCompletion;
                outcome.m_sError = std::move(defence.m_sError);
                outcome.m_fSeconds = defence.m_fSeconds;
                outcome.m_nNodes = problem.m_nNodeCounter.load(std::memory_order_relaxed);
                ucDefence = defence.m_ucResult;
            }
            // A lost position: which replies hold out longest.
            if (ucDefence == RESULT_MATE && outcome.m_eCompletion == TSearchCompletion::Complete && pPos && !fromRegister) {
                if (!m_bStopRequested.load()) {
                    try {
                        longest = FindLongestDefence(PlainCopy(*pPos), &m_bStopRequested);
                        if (longest.m_bComplete && longest.m_nMateMoves > 0 && longest.m_nLegalReplies > 1 && !m_bStopRequested.load())
                            longest.m_onlyShortMateEscape = FindOnlyReplyAvoidingShortMate(*pPos);
                    } catch (...) {
                        longest = TLongestDefence{};
                    }
                }
                // Not found (stopped or failed): a defence by elimination is shown instead.
                if (!longest.m_bComplete) {
                    try {
                        eliminated = FindDefenceByElimination(PlainCopy(*pPos), &m_registerReplies, &m_bStopRequested);
                    } catch (...) {
                        eliminated.reset();
                    }
                }
            }
        } else if (eKind == TRunKind::StartPosition && eBrute != TBruteForceMode::Off) {
            outcome = SolveBruteForce(problem, request, eBrute, bRegression, fnEngine, [this](int nPhase) {
                // Each phase reports its keys afresh (the second finds the first's again).
                std::lock_guard lock(m_mutex);
                m_vKeysSoFar.clear();
                m_nPhase.store(nPhase, std::memory_order_release);
            });
        } else if (eKind == TRunKind::LaterPosition && (tableKeys = KeysOfTables(problem, tableFolders))) {
            // Every line decided by a verified table: the keys without a search.
            m_bFromTables = true;
            outcome.m_vKeys = tableKeys->m_vKeys;
            vKeyMoves = tableKeys->m_vMoves;
            for (std::size_t i = 0; i < tableKeys->m_vLongKeys.size() && i < tableKeys->m_vLongMoves.size(); ++i)
                vLongMates.emplace_back(tableKeys->m_vLongKeys[i], tableKeys->m_vLongMoves[i]);
        } else if (eKind == TRunKind::LaterPosition) {
            const TLaterPositionRun later(problem, &subject != &problem ? &subject : nullptr);
            TLadderOutcome ladder = SolveByDepthLadder(problem, request, fnEngine, &m_registerKeys);
            outcome = std::move(ladder.m_outcome);
            vKeyMoves = std::move(ladder.m_vKeyMoves);
        } else if (bUseDatabase && problem.GetPosition() &&
                   (stored = StoredAnswerFor(*problem.GetPosition(), nStartPlies, bAllSolutions))) {
            // The position's record answers: no search.
            outcome.m_vKeys = stored->m_vKeys;
            outcome.m_eCompletion = TSearchCompletion::Complete;
        } else {
            TSolveRequest first = request;
            first.m_bAllowThreadProposal = fnAcceptThreads != nullptr && request.m_nThreads > 1;
            outcome = fnEngine(problem, first);
            if (outcome.m_nProposedThreads > 0 && !m_bStopRequested.load()) {
                // The engine wants another thread count: taken or declined, the run searches once
                // more without asking again.
                TSolveRequest again = request;
                const auto t0 = std::chrono::steady_clock::now();
                const bool bAccept = bRegression || fnAcceptThreads(outcome.m_nProposedThreads);
                {
                    std::lock_guard control(m_controlMutex);
                    m_excluded += std::chrono::steady_clock::now() - t0;
                }
                if (bAccept) again.m_nThreads = outcome.m_nProposedThreads;
                if (!m_bStopRequested.load()) outcome = fnEngine(problem, again);
            }
            // What the run proved stays in the position's record.
            if (eKind == TRunKind::StartPosition) (void)RecordFinishedRun(problem, nStartPlies, bAllSolutions, outcome);
        }
        bEnded.store(true, std::memory_order_release);
        watcher.join();
        {
            // The time the whole run stood paused is not the search's.
            std::lock_guard control(m_controlMutex);
            auto excluded = m_excluded;
            if (m_bPauseWanted && m_nPauseThread == kAllThreads)
                excluded += std::chrono::steady_clock::now() - m_tPauseStart;
            outcome.m_fSeconds = std::max(0.0, outcome.m_fSeconds - std::chrono::duration<double>(excluded).count());
        }
        problem.m_fnSolutions = m_fnPreviousSolutions;
        problem.m_fnHeuristicsDialog = m_fnPreviousHeuristicsDialog;
        // The threat after the key belongs to the result line; a stop ends its search too.
        TThreatMap threats;
        if (eKind == TRunKind::StartPosition && !bRegression && problem.GetKind() == ProblemKind::Mate &&
            outcome.m_eCompletion == TSearchCompletion::Complete && !outcome.m_vKeys.empty() &&
            !m_bStopRequested.load() && problem.GetPosition()) {
            try {
                (void)FindThreatsAfterMove(PlainCopy(*problem.GetPosition()), outcome.m_vKeys.front(), threats,
                                           &m_bStopRequested);
            } catch (...) {
                threats.clear();   // the result stands without its threat
            }
        }
        {
            std::lock_guard lock(m_mutex);
            m_threats = std::move(threats);
            m_longest = std::move(longest);
            m_vKeyMoves = std::move(vKeyMoves);
            m_vLongMates = std::move(vLongMates);
            m_outcome = std::move(outcome);
            m_ucDefenceResult = ucDefence;
            m_onlyReply = onlyReply;
            m_eliminated = eliminated;
            m_stored = std::move(stored);
        }
        m_bRunning.store(false, std::memory_order_release);
        if (fnDone) fnDone();
    });
    return true;
}

std::optional<TTableKeys> TSolveRun::KeysOfTables(TChessProblem& problem, const std::optional<tables::TTableFolders>& folders) {
    // The pre-pass only where the verified tables in use hold the search node's material.
    if (!folders || !problem.GetPosition() || problem.GetPosition()->m_nMoves < 3 ||
        !HasTableForSearch(*problem.GetPosition()))
        return std::nullopt;
    try {
        tables::TGlobalRegisterMap map(*folders);
        KeepToRunTableBudget(map);
        return KeysFromTables(PlainCopy(*problem.GetPosition()), map);
    } catch (...) {
        return std::nullopt;
    }
}

bool TSolveRun::Pause(std::int32_t nThread) noexcept {
    if (!IsRunning() || !m_pWork || m_bStopRequested.load()) return false;
    std::lock_guard control(m_controlMutex);
    if (!m_pWork->m_RunControl.RequestPause(nThread)) return false;
    const bool bWasAll = m_bPauseWanted && m_nPauseThread == kAllThreads;
    m_bPauseWanted = true;
    // A pause of all threads is never narrowed to one by a later one-thread request.
    if (!bWasAll) m_nPauseThread = nThread;
    if (!bWasAll && nThread == kAllThreads) m_tPauseStart = std::chrono::steady_clock::now();
    return true;
}

bool TSolveRun::Resume() noexcept {
    std::lock_guard control(m_controlMutex);
    if (!m_bPauseWanted) return false;
    if (m_nPauseThread == kAllThreads) m_excluded += std::chrono::steady_clock::now() - m_tPauseStart;
    m_bPauseWanted = false;
    m_nPauseThread = kAllThreads;
    if (m_pWork) (void)m_pWork->m_RunControl.Resume();
    return true;
}

bool TSolveRun::RequestSwitch(const TSwitchRequest& req) noexcept {
    if (!IsRunning() || !m_pWork || m_bStopRequested.load()) return false;
    std::lock_guard control(m_controlMutex);
    return m_pWork->m_RunControl.RequestSwitch(req);
}

bool TSolveRun::IsPaused() const noexcept {
    std::lock_guard control(m_controlMutex);
    return m_bPauseWanted && m_nPauseThread == kAllThreads && IsRunning();
}

double TSolveRun::RunSeconds() const {
    const auto tNow = std::chrono::steady_clock::now();
    std::lock_guard control(m_controlMutex);
    auto d = tNow - m_tStart - m_excluded;
    if (m_bPauseWanted && m_nPauseThread == kAllThreads) d -= tNow - m_tPauseStart;
    return std::max(0.0, std::chrono::duration<double>(d).count());
}

std::vector<int> TSolveRun::KeyMoves() const {
    std::lock_guard lock(m_mutex);
    return m_vKeyMoves;
}

std::vector<std::pair<TMove, int>> TSolveRun::LongMates() const {
    std::lock_guard lock(m_mutex);
    return m_vLongMates;
}

TLongestDefence TSolveRun::LongestDefence() const {
    std::lock_guard lock(m_mutex);
    return m_longest;
}

std::optional<TStoredAnswer> TSolveRun::StoredAnswer() const {
    std::lock_guard lock(m_mutex);
    return m_stored;
}

std::optional<TOnlyReply> TSolveRun::OnlyReply() const {
    std::lock_guard lock(m_mutex);
    return m_onlyReply;
}

std::optional<TEliminatedDefence> TSolveRun::EliminatedDefence() const {
    std::lock_guard lock(m_mutex);
    return m_eliminated;
}

std::optional<TOnlyReply> TSolveRun::OnlyReplyOf(TChessProblem& problem, bool bAllSolutions) const {
    const TChessboard* pPos = problem.GetPosition();
    if (!pPos || pPos->WhiteToMove() || pPos->m_nMoves == 0) return std::nullopt;
    const std::vector<TMove> vLegal = GuiLegalMoves(*pPos);
    TOnlyReply only;
    if (vLegal.size() == 1) {
        only.m_move = vLegal.front();
    } else if (const std::optional<TMove> escape = FindOnlyReplyAvoidingShortMate(*pPos)) {
        only.m_move = *escape;
        only.m_bShortMateEscape = true;
    } else {
        return std::nullopt;
    }
    only.m_bMateKnown = IsMateKnownAfterBlackMove(m_registerReplies, only.m_move);
    if (bAllSolutions && !only.m_bMateKnown) return std::nullopt;
    return only;
}

TThreatMap TSolveRun::Threats() const {
    std::lock_guard lock(m_mutex);
    return m_threats;
}

TSearchResult TSolveRun::DefenceResult() const {
    std::lock_guard lock(m_mutex);
    return m_ucDefenceResult;
}

const TChessboard* TSolveRun::SearchedPosition() const noexcept {
    return m_pWork ? m_pWork->GetPosition() : nullptr;
}

void TSolveRun::RequestStop() noexcept {
    if (!IsRunning() || !m_pProblem) return;
    m_bStopRequested = true;
    if (m_pWork) m_pWork->RequestStop();
}

void TSolveRun::Join() {
    if (m_thread.joinable()) {
        m_thread.join();
        m_bFinished = true;
    }
}

TSolveSnapshot TSolveRun::Snapshot() const {
    TSolveSnapshot s;
    s.m_bRunning = IsRunning();
    s.m_bStopRequested = m_bStopRequested;
    if (!m_pWork) return s;
    if (s.m_bRunning) {
        s.m_bPaused = IsPaused();
        s.m_nNodes = m_pWork->m_nNodeCounter.load(std::memory_order_relaxed);
        s.m_fPercent = m_pWork->m_fProgressPercent.load(std::memory_order_relaxed);
        s.m_fSeconds = RunSeconds();
        std::lock_guard lock(m_mutex);
        s.m_vKeys = m_vKeysSoFar;
    } else {
        const TSolveOutcome o = Outcome();
        s.m_nNodes = o.m_nNodes;
        s.m_fSeconds = o.m_fSeconds;
        s.m_vKeys = o.m_vKeys;
        s.m_fPercent = 100.0f;
    }
    return s;
}

TSolveOutcome TSolveRun::Outcome() const {
    std::lock_guard lock(m_mutex);
    return m_outcome;
}

}  // namespace tarnwick
