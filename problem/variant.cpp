#include "problem/variant.h"

#include "problem/text_utils.h"

#include "platform/text.h"

namespace tarnwick {

bool TVariantMove::IsEqual(const TVariantMove& other) const noexcept {
    return IsSameMove(m_Move, other.m_Move) && m_sComment == other.m_sComment;
}

bool TVariant::IsEqual(const TVariant& other) const noexcept {
    if (m_sName != other.m_sName || m_vMoves.size() != other.m_vMoves.size()) return false;
    for (std::size_t i = 0; i < m_vMoves.size(); ++i)
        if (!m_vMoves[i].IsEqual(other.m_vMoves[i])) return false;
    return true;
}

bool TVariant::IsSameContent(const TVariant& other, bool bCompareNames) const noexcept {
    if (bCompareNames && m_sName != other.m_sName) return false;
    if (m_vMoves.size() != other.m_vMoves.size()) return false;
    for (std::size_t i = 0; i < m_vMoves.size(); ++i)
        if (m_vMoves[i].m_sText != other.m_vMoves[i].m_sText || m_vMoves[i].m_sComment != other.m_vMoves[i].m_sComment)
            return false;
    return true;
}

bool TVariant::MirrorFiles() {
    for (std::size_t i = 0; i < m_vMoves.size(); ++i) {
        TVariantMove& vm = m_vMoves[i];
        if (!vm.m_sText.empty() && vm.m_sText[0] == '0') {
            m_vMoves.erase(m_vMoves.begin() + std::ptrdiff_t(i), m_vMoves.end());
            return false;
        }
        for (char& c : vm.m_sText)
            if (c >= 'a' && c <= 'h') c = char(201 - c);
        auto mirror = [](std::uint8_t sq) { return IsOnBoard(sq) ? std::uint8_t((sq & 0xF8) + 7 - (sq & 7)) : sq; };
        vm.m_Move.m_from = mirror(vm.m_Move.m_from);
        vm.m_Move.m_to = mirror(vm.m_Move.m_to);
    }
    return true;
}

std::map<std::int32_t, TForwardList>& ForwardMoveLists() {
    static std::map<std::int32_t, TForwardList> s_map;
    return s_map;
}

const std::wstring& MainVariantName(int nLanguage) noexcept {
    return MainVariantNames[nLanguage == 0 ? 0 : nLanguage == 2 ? 2 : 1];
}

namespace {
bool IsAsciiAlnum(wchar_t c) noexcept {
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}
}  // namespace

bool ReadVariantToken(std::wstring_view sLine, std::size_t& nPos, std::wstring& sToken, std::wstring& sComment) {
    while (nPos < sLine.size() && !IsAsciiAlnum(sLine[nPos])) {
        if (sLine[nPos] == L'\n') return false;
        ++nPos;
    }
    if (nPos >= sLine.size()) return false;
    std::size_t nEnd = nPos;
    while (nEnd < sLine.size() && sLine[nEnd] != L' ' && sLine[nEnd] != L'[') ++nEnd;
    sToken.assign(sLine.substr(nPos, nEnd - nPos));
    sComment.clear();
    if (nEnd < sLine.size() && sLine[nEnd] == L'[') {
        const std::size_t nClose = sLine.find(L']', nEnd + 1);
        if (nClose == std::wstring_view::npos) {
            sComment.assign(sLine.substr(nEnd + 1));
            nPos = sLine.size();
        } else {
            sComment.assign(sLine.substr(nEnd + 1, nClose - nEnd - 1));
            nPos = nClose + 1;
        }
    } else {
        nPos = nEnd;
    }
    return true;
}

void ParseVariantLine(TVariant& out, std::wstring_view sLine, bool bTranslateMainName, int nLanguage) {
    std::wstring sName;
    std::size_t nPos = 0;
    const std::size_t nOpen = sLine.find(L'{');
    if (nOpen != std::wstring_view::npos) {
        const std::size_t nClose = sLine.find(L'}', nOpen);
        if (nClose != std::wstring_view::npos) {
            // The name runs from the first "{" to the first "}" after it.
            sName.assign(sLine.substr(nOpen + 1, nClose - nOpen - 1));
            nPos = nClose + 1;
        }
    }
    if (bTranslateMainName) {
        for (const std::wstring& s : MainVariantNames)
            if (sName == s) {
                sName = MainVariantName(nLanguage);
                break;
            }
    }
    std::vector<TVariantMove> vMoves;
    std::wstring sToken, sComment;
    while (ReadVariantToken(sLine, nPos, sToken, sComment)) {
        std::string sText = platform::WideToAnsi(sToken);
        while (!sText.empty() && (sText.back() == '+' || sText.back() == 'x')) sText.pop_back();
        TVariantMove vm;
        ParseMoveDescription(vm.m_Move, sText, vMoves.size() % 2 == 0);
        vm.m_sText = std::move(sText);
        vm.m_sComment = sComment;
        vMoves.push_back(std::move(vm));
    }
    out.SetName(std::move(sName));
    out.GetMoves() = std::move(vMoves);
}

bool MirrorAllVariants(TVariantMap& mapVariants) {
    bool bOk = true;
    for (auto& [name, variant] : mapVariants)
        if (!variant.MirrorFiles()) bOk = false;
    return bOk;
}

std::wstring FreeVariantName(const TVariantMap& mapVariants, const std::wstring& sName) {
    for (unsigned n = 2;; ++n) {
        std::wstring s = (sName.empty() ? L"(" : sName + L" (") + std::to_wstring(n) + L")";
        if (!mapVariants.contains(s)) return s;
    }
}

std::wstring MoveMainVariantName(TVariantMap& mapVariants, const std::wstring& sFrom, const std::wstring& sTo) {
    if (sFrom == sTo || !mapVariants.contains(sFrom)) return {};
    auto rename = [&](const std::wstring& sOld, const std::wstring& sNew) {
        auto node = mapVariants.extract(sOld);
        node.key() = sNew;
        node.mapped().SetName(sNew);
        mapVariants.insert(std::move(node));
    };
    std::wstring sFree;
    if (mapVariants.contains(sTo)) {
        sFree = FreeVariantName(mapVariants, sTo);
        rename(sTo, sFree);
    }
    rename(sFrom, sTo);
    return sFree;
}

void RenameMainVariantForLanguage(TVariantMap& mapVariants, int nLanguage) {
    if (mapVariants.empty()) return;
    const std::wstring& sTarget = MainVariantName(nLanguage);
    if (mapVariants.count(sTarget)) return;
    for (const std::wstring& sName : MainVariantNames) {
        auto it = mapVariants.find(sName);
        if (it == mapVariants.end()) continue;
        TVariant copy = it->second;
        copy.SetName(sTarget);
        mapVariants.erase(it);
        mapVariants.emplace(sTarget, std::move(copy));
        return;
    }
}

std::wstring VariantToText(const TVariant& variant, bool bComments, std::uint8_t nNameFlags, bool bNumbers) {
    std::wstring s;
    if (!(nNameFlags & VARIANT_NAME_OMIT)) {
        const std::wstring& sName = variant.GetName();
        // Only the problem's own main variant: one named with another language's main name is
        // an ordinary variant, and written as the user named it.
        const bool bMain = sName == MainVariantName(GetLanguageIndex());
        s += L"{";
        s += (nNameFlags && bMain) ? MainVariantNames[1] : sName;
        s += L"}";
    }
    const auto& vMoves = variant.GetMoves();
    for (std::size_t i = 0; i < vMoves.size(); ++i) {
        if (!s.empty()) s += L' ';
        if (bNumbers) {
            if (i % 2 == 0) {
                s += std::to_wstring(i / 2 + 1) + L".";
            } else if (i == 0 || !vMoves[i - 1].m_sComment.empty()) {
                s += std::to_wstring(i / 2 + 1) + L". ...";
            }
        }
        s += platform::AnsiToWide(vMoves[i].m_sText);
        if (bComments && !vMoves[i].m_sComment.empty())
            s += bNumbers ? L"(" + vMoves[i].m_sComment + L")" : L"[" + vMoves[i].m_sComment + L"]";
    }
    return s;
}

}  // namespace tarnwick
