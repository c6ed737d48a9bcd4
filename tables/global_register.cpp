#include "tables/global_register.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "core/heuristic_flags.h"

#include "tables/lz4_files.h"
#include "tables/pos_type.h"

namespace tarnwick::tables {
namespace {

TIndexLayout LayoutOfKey(std::uint64_t nKey) {
    const auto oPosType = PosTypeFromKey(nKey);
    if (!oPosType) throw std::invalid_argument("no table layout for register key " + std::to_string(nKey));
    auto oLayout = TIndexLayout::Create(*oPosType, false);
    if (!oLayout) throw std::invalid_argument("no table layout for " + *oPosType);
    return std::move(*oLayout);
}

std::string Quoted(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

// nCount little-endian two-byte values of a file whose size was checked.
bool ReadTwoByteValues(const std::filesystem::path& path, std::uint64_t nCount, std::vector<std::uint16_t>& a) {
    std::vector<std::uint8_t> aBytes(std::size_t(2 * nCount));
    std::ifstream in(path, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(aBytes.data()), std::streamsize(aBytes.size()))) return false;
    a.resize(std::size_t(nCount));
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = std::uint16_t(aBytes[2 * i] | (aBytes[2 * i + 1] << 8));
    return true;
}

// The flag byte a one-byte table of this layout carries.
std::uint8_t ExpectedFlags(const TIndexLayout& layout) {
    return std::uint8_t(kFlagPawn48 | (layout.UsesCombinationMapping() ? kFlagCombination : 0));
}

}  // namespace

TGlobalRegister::TGlobalRegister(std::uint64_t nKey) : m_nKey(nKey), m_layout(LayoutOfKey(nKey)) {}

void TGlobalRegister::AttachValues(std::vector<std::uint8_t> aValues) {
    m_aValues = std::move(aValues);
    m_aValues16.clear();
    m_nWidth = 1;
    m_pPacked.reset();
    m_bLoaded = true;
    ComputeLongestMate();
}

void TGlobalRegister::AttachValues16(std::vector<std::uint16_t> aValues) {
    m_aValues16 = std::move(aValues);
    m_aValues.clear();
    m_nWidth = 2;
    m_pPacked.reset();
    m_bLoaded = true;
    ComputeLongestMate();
}

void TGlobalRegister::ComputeLongestMate() noexcept {
    std::uint16_t nMax = 0;
    if (m_pPacked) {
        std::set<std::uint64_t> set;
        const auto o = m_pPacked->FindMaxValueIndexes(set, 1);
        nMax = o ? *o : 0;
    } else if (m_nWidth == 2) {
        for (std::size_t i = 1; i < m_aValues16.size(); ++i)
            if (m_aValues16[i] != kUnknownValue16 && m_aValues16[i] <= 0x7FFF && m_aValues16[i] > nMax)
                nMax = m_aValues16[i];
    } else {
        for (std::size_t i = 1; i < m_aValues.size(); ++i)
            if (m_aValues[i] != kUnknownValue && m_aValues[i] > nMax) nMax = m_aValues[i];
    }
    m_nLongestMate = nMax;
}

bool TGlobalRegister::Load(const TTableFolders& folders, bool bRequireManifest, std::string& sError) {
    const std::uint64_t nCount = GetIndexCount();
    const std::uint8_t ucFlags = ExpectedFlags(m_layout);
    std::string sWhy;
    auto fnNote = [&](const std::string& s) {
        if (sWhy.empty()) sWhy = s;
    };
    for (TPacking ePacking : {TPacking::Plain, TPacking::Lz4, TPacking::PackedLzw}) {
        for (const auto& path : DataFileCandidates(folders, PosType(), ePacking)) {
            std::error_code ec;
            if (!std::filesystem::is_regular_file(path, ec)) continue;
            std::string sManifestError;
            if (bRequireManifest && !CheckManifest(path, PosType(), nCount, sManifestError)) {
                fnNote(sManifestError);
                continue;
            }
            if (ePacking == TPacking::PackedLzw) {
                const auto oHeader = ReadPackedFileHeader(path);
                auto pBuffer = oHeader ? MakePackedReader(*oHeader) : nullptr;
                if (!pBuffer) {
                    fnNote("packed file " + Quoted(path) + " refused: its header names no known layout");
                    continue;
                }
                if (!pBuffer->LoadFromFile(path, false)) {
                    fnNote(pBuffer->LastError());
                    continue;
                }
                const bool bTwoBytes = (oHeader->m_nFlags & kPackedFlagTwoBytes) != 0;
                const auto oFlags = pBuffer->GetValue(0, false);
                if (pBuffer->GetValueCount() != nCount || !oFlags ||
                    *oFlags != (ucFlags | (bTwoBytes ? kFlagTwoBytes : 0))) {
                    fnNote("packed file " + Quoted(path) + " refused: its count or flag byte differs from " +
                           PosType() + "'s");
                    continue;
                }
                m_aValues.clear();
                m_aValues16.clear();
                m_nWidth = bTwoBytes ? 2 : 1;
                m_pPacked = std::move(pBuffer);
            } else {
                std::vector<std::uint8_t> a;
                if (ePacking == TPacking::Lz4) {
                    std::string sReadError;
                    if (!ReadPackedLZ4File(path, a, sReadError)) {
                        fnNote(sReadError);
                        continue;
                    }
                } else {
                    const auto nSize = std::filesystem::file_size(path, ec);
                    if (!ec && nSize == 2 * nCount) {
                        // A two-byte table: little-endian values, the flag value (bit 2 set) first.
                        std::vector<std::uint16_t> a16;
                        if (!ReadTwoByteValues(path, nCount, a16)) {
                            fnNote("data file " + Quoted(path) + " cannot be read");
                            continue;
                        }
                        if (a16.empty() || a16[0] != (ucFlags | kFlagTwoBytes)) {
                            fnNote("data file " + Quoted(path) + " refused: its flag value differs from " + PosType() +
                                   "'s two-byte tables");
                            continue;
                        }
                        m_pPacked.reset();
                        m_aValues.clear();
                        m_aValues16 = std::move(a16);
                        m_nWidth = 2;
                        m_dataFile = path;
                        m_bLoaded = true;
                        ComputeLongestMate();
                        return true;
                    }
                    if (ec || nSize != nCount) {
                        fnNote("data file " + Quoted(path) + " refused: " + std::to_string(nSize) + " bytes where " +
                               std::to_string(nCount) + " (or twice that) are expected");
                        continue;
                    }
                    a.resize(std::size_t(nCount));
                    std::ifstream in(path, std::ios::binary);
                    if (!in.read(reinterpret_cast<char*>(a.data()), std::streamsize(a.size()))) {
                        fnNote("data file " + Quoted(path) + " cannot be read");
                        continue;
                    }
                }
                if (a.size() != nCount || a.empty() || a[0] != ucFlags) {
                    fnNote("data file " + Quoted(path) + " refused: its size or flag byte differs from " + PosType() +
                           "'s");
                    continue;
                }
                m_pPacked.reset();
                m_aValues16.clear();
                m_nWidth = 1;
                m_aValues = std::move(a);
            }
            m_dataFile = path;
            m_bLoaded = true;
            ComputeLongestMate();
            return true;
        }
    }
    sError = sWhy.empty() ? "no data file of " + PosType() : sWhy;
    return false;
}

std::uint64_t TGlobalRegister::IndexOf(const TChessboard& node) const noexcept {
    return m_layout.Encode(node.m_board, node.WhiteKingSquare(), node.BlackKingSquare());
}

std::uint8_t TGlobalRegister::StoredValue(std::uint64_t nIndex) const noexcept {
    if (m_nWidth == 2) {
        const std::uint16_t v = StoredValue16(nIndex);
        return v >= kUnknownValue ? kUnknownValue : std::uint8_t(v);
    }
    if (m_pPacked) {
        const auto o = m_pPacked->GetValue(nIndex, false);
        return o ? std::uint8_t(*o) : kUnknownValue;
    }
    return nIndex < m_aValues.size() ? m_aValues[std::size_t(nIndex)] : kUnknownValue;
}

std::uint16_t TGlobalRegister::StoredValue16(std::uint64_t nIndex) const noexcept {
    if (m_nWidth == 1) {
        const std::uint8_t v = StoredValue(nIndex);
        return v == kUnknownValue ? kUnknownValue16 : v;
    }
    if (m_pPacked) {
        const auto o = m_pPacked->GetValue(nIndex, false);
        return o ? *o : kUnknownValue16;
    }
    return nIndex < m_aValues16.size() ? m_aValues16[std::size_t(nIndex)] : kUnknownValue16;
}

TTableValue TGlobalRegister::ValueAtIndex(std::uint64_t nIndex) const noexcept {
    if (nIndex == 0) return TTableValue::Unknown();  // the flag byte's slot
    return m_nWidth == 2 ? TTableValue::FromStored16(StoredValue16(nIndex)) : TTableValue::FromStored(StoredValue(nIndex));
}

TTableValue TGlobalRegister::IsMateByIndex(const TChessboard& node) const noexcept {
    if (!m_bLoaded) return TTableValue::Unknown();
    return ValueAtIndex(IndexOf(node));
}

std::uint64_t TGlobalRegister::GetMemorySize() const noexcept {
    return m_pPacked ? m_pPacked->GetStorageSize() : m_aValues.size() + 2 * m_aValues16.size();
}

std::uint64_t TGlobalRegisterMap::NowMs() noexcept {
    return std::uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count());
}

std::vector<TGlobalRegisterMap::TLoadedRegister> TGlobalRegisterMap::DescribeLoaded() {
    std::vector<TLoadedRegister> v, vUnavailable;
    {
        std::lock_guard guard(m_lock);
        for (const auto& [nKey, p] : m_registers) {
            if (!p) continue;
            const auto it = m_mapLastUse.find(nKey);
            v.push_back({p->PosType(), p->GetMemorySize(), p.use_count() - 1, it == m_mapLastUse.end() ? 0 : it->second});
        }
        std::set<std::uint64_t> setFailed = m_setFailed;
        setFailed.insert(m_setUnavailable.begin(), m_setUnavailable.end());
        for (const std::uint64_t nKey : setFailed)
            if (!m_registers.contains(nKey))
                if (const std::optional<std::string> sType = PosTypeFromKey(nKey))
                    vUnavailable.push_back({*sType, 0, 0, 0, false});
    }
    const auto byType = [](const TLoadedRegister& a, const TLoadedRegister& b) { return a.m_sType < b.m_sType; };
    std::sort(v.begin(), v.end(), byType);
    std::sort(vUnavailable.begin(), vUnavailable.end(), byType);
    v.insert(v.end(), vUnavailable.begin(), vUnavailable.end());
    return v;
}

std::size_t TGlobalRegisterMap::LoadingCount() {
    std::lock_guard guard(m_lock);
    return m_setLoading.size();
}

std::shared_ptr<const TGlobalRegister> TGlobalRegisterMap::GetOrLoad(std::uint64_t nKey, std::string* psError) {
    {
        std::lock_guard guard(m_lock);
        if (auto it = m_registers.find(nKey); it != m_registers.end()) {
            m_mapLastUse[nKey] = NowMs();
            return it->second;
        }
    }
    std::shared_ptr<TGlobalRegister> p;
    try {
        p = std::make_shared<TGlobalRegister>(nKey);
    } catch (const std::invalid_argument& e) {
        if (psError) *psError = e.what();
        return nullptr;
    }
    std::string sError;
    if (!p->Load(m_folders, true, sError)) {
        if (psError) *psError = sError;
        std::lock_guard guard(m_lock);
        m_setUnavailable.insert(nKey);
        return nullptr;
    }
    std::lock_guard guard(m_lock);
    auto [it, bNew] = m_registers.emplace(nKey, std::move(p));
    m_setUnavailable.erase(nKey);
    m_mapLastUse[nKey] = NowMs();
    return it->second;  // a register loaded meanwhile by another thread wins
}

void TGlobalRegisterMap::Insert(std::shared_ptr<const TGlobalRegister> pRegister) {
    std::lock_guard guard(m_lock);
    m_setFailed.erase(pRegister->Key());
    m_setUnavailable.erase(pRegister->Key());
    m_mapLastUse[pRegister->Key()] = NowMs();
    m_registers[pRegister->Key()] = std::move(pRegister);
}

void TGlobalRegisterMap::RemoveRegister(std::uint64_t nKey) {
    std::lock_guard guard(m_lock);
    m_registers.erase(nKey);
    m_setFailed.erase(nKey);
    m_setUnavailable.erase(nKey);
    m_mapLastUse.erase(nKey);
}

bool IsRegisterLoadAdmitted(const TSearchAdmission& a) noexcept {
    // Men limit while Black's replies are scored (kings included: two more than the men).
    const int nOnBoard = a.m_nMen + 2;
    if (a.m_bScoringBlackReplies) {
        if (nOnBoard >= 6) return false;
        if (nOnBoard == 5 && a.m_nUseDataPackedForRandomAccess <= 1) return false;
    } else if (!a.m_bCustomKey && nOnBoard >= 8) {
        return false;
    }
    constexpr std::uint32_t kStrictHeuristics =
        SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_DONTLETFIGUREUNBLOCK | SH_ASSERTBLACKKINGSURROUNDED;
    const bool bStrict = (a.m_nHeur & kStrictHeuristics) != 0 || !a.m_bWhiteQueen;
    const int p = a.m_nPlies;
    const bool bFew = a.m_nMen <= 2;
    // From the first ply count on a load is admitted at once; from the second with at most two
    // men; strict cases also from the third with at most two men and a White queen.
    int nAtOnce, nFew, nQueen;
    if (!bStrict) {
        nAtOnce = a.m_bModeBit1 ? 13 : 19;
        nFew = a.m_bModeBit1 ? 9 : 15;
        nQueen = nFew;
    } else {
        nAtOnce = a.m_bModeBit1 ? 15 : 21;
        nFew = a.m_bModeBit1 ? 13 : 19;
        nQueen = a.m_bModeBit1 ? 11 : 17;
    }
    if (p >= nAtOnce) return true;
    if (p >= nFew) return bFew;
    if (p >= nQueen) return bFew && a.m_bWhiteQueen;
    return false;
}

std::shared_ptr<const TGlobalRegister> TGlobalRegisterMap::GetOrLoadForSearch(std::uint64_t nKey,
                                                                             const TSearchAdmission& admission,
                                                                             const std::function<bool()>& fnStop) {
    if (nKey == 0) return nullptr;
    {
        std::lock_guard guard(m_lock);
        if (auto it = m_registers.find(nKey); it != m_registers.end()) {
            m_mapLastUse[nKey] = NowMs();
            return it->second;
        }
        if (m_setFailed.contains(nKey)) return nullptr;
    }
    // Refused: nothing recorded, so a later node that passes the rules still loads it.
    if (!IsRegisterLoadAdmitted(admission)) return nullptr;
    for (;;) {
        {
            std::lock_guard guard(m_lock);
            if (auto it = m_registers.find(nKey); it != m_registers.end()) return it->second;
            if (m_setFailed.contains(nKey)) return nullptr;
            if (m_setLoading.insert(nKey).second) break;  // this thread loads it
        }
        if (fnStop && fnStop()) return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::shared_ptr<const TGlobalRegister> p;
    try {
        auto pNew = std::make_shared<TGlobalRegister>(nKey);
        std::string sError;
        if (pNew->Load(m_folders, true, sError)) p = std::move(pNew);
    } catch (...) {
        p.reset();  // a key without a layout or a load that threw counts as a failed load
    }
    std::lock_guard guard(m_lock);
    m_setLoading.erase(nKey);
    if (!p) {
        m_setFailed.insert(nKey);
        return nullptr;
    }
    auto [it, bNew] = m_registers.emplace(nKey, std::move(p));
    m_mapLastUse[nKey] = NowMs();
    return it->second;
}

}  // namespace tarnwick::tables
