#include "ui/model/table_check.h"

#include <algorithm>
#include <cwchar>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "core/chessboard.h"
#include "core/fen.h"
#include "platform/file_write.h"
#include "platform/prompt.h"
#include "problem/text_utils.h"
#include "tables/generator.h"
#include "tables/index_layout.h"
#include "tables/pos_type.h"
#include "tables/table_files.h"
#include "ui/model/texts.h"

namespace tarnwick::ui {

const wchar_t* const kUseDataPackedQuestionPl =
    L"Opcja u\u017cywania skompresowanych danych \"random access\" (ini: UseDataPackedForRandomAccess) jest w\u0142\u0105czona - spowalnia to proces generowania danych.\nCzy chcesz kontynuowa\u0107?\n\nUWAGA: Wybierz ANULUJ, aby kontynuowa\u0107 ze zmienionym ustawieniem wymuszaj\u0105cym rozpakowanie danych do pami\u0119ci (dla lepszej wydajno\u015bci)";
const wchar_t* const kUseDataPackedQuestionEn =
    L"Option to use compressed data \"random access\" (ini: UseDataPackedForRandomAccess) is on - it slows down data generation process.\nDo you want to continue?\n\nNOTE: Select CANCEL, to continue with changed setting to force unpack data to memory (for better performance)";

std::optional<TTableCheckMemory> AskTableCheckMemory(std::uint8_t nUseDataPacked, bool bForceDisk, bool bAutomatic) {
    TTableCheckMemory m{nUseDataPacked, bForceDisk};
    if (bAutomatic) return TTableCheckMemory{};
    const auto Ask = [](const std::wstring& sPolish, const std::wstring& sEnglish) {
        return platform::AskUser(SelectLangText(sPolish, sEnglish, sEnglish), Text(TText::Question),
                                 platform::TPromptButtons::YesNoCancel, platform::TPromptIcon::Question);
    };
    if (m.m_nUseDataPacked != 0) {
        const platform::TPromptAnswer e = Ask(
            kUseDataPackedQuestionPl, kUseDataPackedQuestionEn);
        if (e == platform::TPromptAnswer::No) return std::nullopt;
        if (e == platform::TPromptAnswer::Cancel) m.m_nUseDataPacked = 0;
    }
    if (m.m_bForceDisk) {
        const platform::TPromptAnswer e = Ask(
            L"Opcja u\u017cywania danych z dysku bez \u0142adowania do pami\u0119ci (ini: GlobalRegisterForceDiskAccess) jest w\u0142\u0105czona - ZNACZNIE spowalnia to proces generowania danych.\nCzy chcesz kontynuowa\u0107?\n\nUWAGA: Wybierz ANULUJ, aby kontynuowa\u0107 ze zmienionym ustawieniem (dane \u0142adowane do pami\u0119ci dla znacznie lepszej wydajno\u015bci)",
            L"Option to use data from disk (ini: GlobalRegisterForceDiskAccess) without loading to memory is on - it SIGNIFICANTLY slows down data generation process.\nDo you want to continue?\n\nNOTE: Select CANCEL to continue wit changed setting (load data to memory for much better performance)");
        if (e == platform::TPromptAnswer::No) return std::nullopt;
        if (e == platform::TPromptAnswer::Cancel) m.m_bForceDisk = false;
    }
    return m;
}

std::string FailureFileName(std::string_view sPosType, bool bSecondPass) {
    return "PrecalcFailures" + std::string(sPosType) + (bSecondPass ? "_pass2" : "") + ".txt";
}

std::string FailureLine(std::uint64_t nIndex, std::string_view sPlacement, int nStored, int nComputed) {
    return std::to_string(nIndex) + "," + std::string(sPlacement) + "," + std::to_string(nStored) + "," +
           std::to_string(nComputed) + "\n";
}

std::optional<std::vector<std::uint64_t>> ReadFailureIndexes(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    std::vector<std::uint64_t> v;
    std::string sLine;
    while (std::getline(in, sLine)) {
        if (sLine.size() > 1023) sLine.resize(1023);
        const std::size_t nComma = sLine.find(',');
        if (nComma == std::string::npos || nComma == 0) continue;
        std::uint64_t n = 0;
        bool bDigits = true;
        for (std::size_t i = 0; i < nComma; ++i) {
            if (sLine[i] < '0' || sLine[i] > '9' || n > (~0ull - 9) / 10) {
                bDigits = false;
                break;
            }
            n = n * 10 + std::uint64_t(sLine[i] - '0');
        }
        if (bDigits) v.push_back(n);
    }
    return v;
}

bool IsFixableFault(int nStored, int nComputed) noexcept {
    // The file holds moves in one byte (255 meaning no value): a longer mate cannot be written.
    const bool bFits = nComputed > 0 && nComputed / 2 + 1 < 255;
    return bFits && (nStored == 0 || nComputed < nStored);
}

bool IsSoundValue(int nStored, int nComputed, int nLimit) noexcept {
    if (nStored == nComputed && nComputed >= 0) return true;
    return nLimit != 0 && nStored == 0 && nComputed >= nLimit;
}

namespace {

std::string PlacementOf(const tables::TPlacement& placement) {
    TChessboard board{};
    std::copy(placement.m_aBoard.begin(), placement.m_aBoard.end(), std::begin(board.m_board));
    return GetFENString(board, true);
}

// Whether Black's king stands in check on the board (the side not to move: an illegal index).
bool BlackKingAttacked(const tables::TPlacement& p) {
    const int k = p.m_nBlackKing;
    const int kf = FileOf(k), kr = RankOf(k);
    auto At = [&](int f, int r) -> std::uint8_t {
        return (f < 0 || f > 7 || r < 0 || r > 7) ? std::uint8_t(0xFF) : p.m_aBoard[std::size_t(SquareOf(f, r))];
    };
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr)
            if ((df || dr) && At(kf + df, kr + dr) == (FIG_WHITE | FIG_KING)) return true;
    if (At(kf - 1, kr - 1) == (FIG_WHITE | FIG_PAWN) || At(kf + 1, kr - 1) == (FIG_WHITE | FIG_PAWN)) return true;
    static constexpr int aKnight[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    for (const auto& d : aKnight)
        if (At(kf + d[0], kr + d[1]) == (FIG_WHITE | FIG_KNIGHT)) return true;
    static constexpr int aDir[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    for (int d = 0; d < 8; ++d) {
        const bool bDiagonal = d >= 4;
        for (int f = kf + aDir[d][0], r = kr + aDir[d][1];; f += aDir[d][0], r += aDir[d][1]) {
            const std::uint8_t c = At(f, r);
            if (c == 0xFF) break;
            if (c == 0) continue;
            if (IsWhiteMan(c)) {
                const std::uint8_t kind = PieceKind(c);
                if (kind == FIG_QUEEN || kind == (bDiagonal ? FIG_BISHOP : FIG_ROOK)) return true;
            }
            break;
        }
    }
    return false;
}

}  // namespace

TTableCheckResult CheckAndRepairTable(tables::TGlobalRegisterMap& map, const TTableCheckSettings& s) {
    TTableCheckResult result;
    const auto oType = tables::CanonicalPosType(s.m_sPosType);
    if (!oType) {
        result.m_sError = "\"" + s.m_sPosType + "\" is no material of one to five men";
        return result;
    }
    const std::uint64_t nKey = *tables::KeyFromPosType(*oType);
    // The table as it is on disk now (manifest or not: that is what is checked).
    map.RemoveRegister(nKey);
    auto pRegister = std::make_shared<tables::TGlobalRegister>(nKey);
    if (!pRegister->Load(map.Folders(), false, result.m_sError)) return result;
    const tables::TGlobalRegister& reg = *pRegister;
    result.m_dataFile = reg.DataFile();
    result.m_nIndexes = reg.GetIndexCount();
    result.m_nLimit = s.m_bPartial && reg.LongestMate() > 0 ? 2 * reg.LongestMate() - 1 : 0;
    if (s.m_bPartial && s.m_fnLongestMate) s.m_fnLongestMate(int(reg.LongestMate()));
    result.m_failureFile = s.m_failureFolder / FailureFileName(*oType, s.m_bSecondPass);

    // The second pass: the indexes of the first; it refuses while a second-pass file exists.
    std::vector<bool> aListed;
    if (s.m_bSecondPass) {
        const std::filesystem::path first = s.m_failureFolder / FailureFileName(*oType, false);
        std::error_code ec;
        if (std::filesystem::exists(result.m_failureFile, ec)) {
            result.m_sError = "Istnieje plik 2-giego passu " + result.m_failureFile.filename().string() +
                              "\n\n Zmerge'uj go ręcznie z plikiem 1-szego passu " + first.filename().string();
            return result;
        }
        const auto oIndexes = ReadFailureIndexes(first);
        if (!oIndexes) {
            result.m_sError = "Cannot open file " + first.filename().string();
            return result;
        }
        aListed.assign(std::size_t(result.m_nIndexes), false);
        for (const std::uint64_t n : *oIndexes)
            if (n < result.m_nIndexes) aListed[std::size_t(n)] = true;
    }

    // Repairs go into a copy of a plain file only (one byte per index, index 0 the flag byte).
    int nRepair = s.m_nRepair;
    bool bFileFits = false;
    {
        std::error_code ec;
        const auto nSize = std::filesystem::file_size(result.m_dataFile, ec);
        bFileFits = !ec && result.m_dataFile.extension() == ".precalc" && nSize == result.m_nIndexes;
    }
    if (!bFileFits && nRepair != 0) {
        nRepair = 0;
        result.m_sNote = "Cannot open file " + result.m_dataFile.string() +
                         " for update.\nAny detected incoherencies will not be fixed.";
    }

    std::mutex mxFaults;
    platform::TFileWriter failures;   // the failure list (under mxFaults)
    std::map<std::uint64_t, std::uint8_t> mapFixes;   // index -> moves
    std::atomic<std::uint64_t> nProcessed{0};
    std::atomic<std::uint64_t> nNext{1};   // index 0 holds the file's flag byte
    std::atomic<bool> bStopSeen{false};
    const std::uint64_t nCount = result.m_nIndexes;
    constexpr std::uint64_t kChunk = 4096;
    auto Worker = [&] {
        tables::TPlacement placement;
        for (;;) {
            if (s.m_pbStop && s.m_pbStop->load()) {
                bStopSeen = true;
                return;
            }
            const std::uint64_t nBegin = nNext.fetch_add(kChunk);
            if (nBegin >= nCount) return;
            const std::uint64_t nEnd = std::min(nCount, nBegin + kChunk);
            for (std::uint64_t i = nBegin; i < nEnd; ++i) {
                nProcessed.fetch_add(1, std::memory_order_relaxed);
                const int nStored = ValuePlies(reg.StoredValue(i));
                if (s.m_bSecondPass && !aListed[std::size_t(i)] && nStored != 0) continue;
                if (!reg.Layout().Decode(i, placement) || BlackKingAttacked(placement)) continue;
                const int nComputed = ValuePlies(tables::RecomputeValue(map, reg, i));
                if (IsSoundValue(nStored, nComputed, result.m_nLimit)) continue;
                const bool bFixable = IsFixableFault(nStored, nComputed);
                std::lock_guard lock(mxFaults);
                if (nRepair == -1 && nStored == 0) nRepair = s.m_fnAskRepair && s.m_fnAskRepair() ? 1 : 0;
                // Opened at the first fault and kept; a failure is said once and the list left out.
                if (!failures.IsOpen() && !failures.Failed() &&
                    !failures.Open(result.m_failureFile, platform::TWriteMode::AppendLog))
                    platform::ReportWriteFailure(failures.Error());
                if (failures.IsOpen() && !failures.Failed() &&
                    !failures.Write(FailureLine(i, PlacementOf(placement), nStored, nComputed)))
                    platform::ReportWriteFailure(failures.Error());
                ++result.m_nFaults;
                if (bFixable) {
                    ++result.m_nFixable;
                    if (nRepair == 1) mapFixes[i] = std::uint8_t(nComputed / 2 + 1);
                }
            }
            if (s.m_fnProgress && (nEnd / kChunk) % 128 == 0) {
                std::lock_guard lock(mxFaults);
                s.m_fnProgress(nProcessed.load(), result.m_nFaults, result.m_nFixable, mapFixes.size());
            }
        }
    };
    const std::uint32_t nThreads = std::clamp<std::uint32_t>(s.m_nThreads, 1, 64);
    std::vector<std::thread> vThreads;
    for (std::uint32_t t = 1; t < nThreads; ++t) vThreads.emplace_back(Worker);
    Worker();
    for (std::thread& t : vThreads) t.join();
    if (failures.IsOpen() && !failures.Close()) platform::ReportWriteFailure(failures.Error());
    result.m_nProcessed = std::min(nProcessed.load(), nCount);
    result.m_bStopped = bStopSeen.load();
    result.m_bRan = !result.m_bStopped;

    // The table is read afresh by whoever needs it next.
    pRegister.reset();
    map.RemoveRegister(nKey);

    // The repairs found before a stop are kept too: each is a value the recomputation proved.
    if (!mapFixes.empty()) {
        std::ifstream in(result.m_dataFile, std::ios::binary);
        std::vector<std::uint8_t> aBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        if (aBytes.size() != nCount) {
            result.m_sError = "the data file changed during the run; nothing was repaired";
            return result;
        }
        for (const auto& [i, n] : mapFixes) aBytes[std::size_t(i)] = n;
        std::string sError;
        if (!tables::WriteFileAtomically(result.m_dataFile, aBytes.data(), aBytes.size(), sError)) {
            result.m_sError = sError;
            return result;
        }
        // The old manifest no longer matches: the table counts again only once verified.
        std::error_code ec;
        std::filesystem::remove(tables::ManifestPathOf(result.m_dataFile), ec);
        result.m_nFixed = mapFixes.size();
    }
    if (result.m_bStopped) return result;
    // A clean full pass, or one that repaired values, is confirmed by the tables' own
    // verification, which writes the manifest only when every value agrees.
    if (!s.m_bPartial && !s.m_bSecondPass && (result.m_nFixed > 0 || result.m_nFaults == 0)) {
        std::string sWhy;
        if (result.m_nFixed == 0 && tables::CheckManifest(result.m_dataFile, *oType, nCount, sWhy)) {
            result.m_bManifestWritten = true;
        } else {
            tables::TGeneratorOptions options;
            options.m_nThreads = nThreads;
            options.m_pbStop = s.m_pbStop;
            const tables::TVerifyResult v = tables::VerifyPrecalculatedData(map, *oType, options);
            result.m_bManifestWritten = v.m_bOk;
            if (!v.m_bOk) result.m_sNote = v.m_sError;
        }
    }
    return result;
}

std::wstring TableCheckProgressText(std::string_view sPosType, std::uint64_t nDone, std::uint64_t nFaults,
                                   std::uint64_t nFixable, std::uint64_t nFixed) {
    std::uint64_t nCount = 0;
    if (const auto oType = tables::CanonicalPosType(sPosType))
        if (const auto oLayout = tables::TIndexLayout::Create(*oType, false)) nCount = oLayout->IndexCount();
    const double dShare = nCount == 0 ? 0.0 : double(std::min(nDone, nCount)) * 100.0 / double(nCount);
    wchar_t sz[160];
    std::swprintf(sz, 160, L"%0.1f%% (%llu fault(s) found, %llu fixable, %llu fixed)", dShare, (unsigned long long)nFaults,
                  (unsigned long long)nFixable, (unsigned long long)nFixed);
    return sz;
}

}  // namespace tarnwick::ui
