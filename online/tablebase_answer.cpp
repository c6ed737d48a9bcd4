#include "online/tablebase_answer.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace tarnwick {

namespace {

using TJson = nlohmann::json;

// The result of the object's "wdl" (preferred) or "category"; nullopt when neither is usable.
std::optional<std::int8_t> ReadResult(const TJson& obj) {
    if (const auto it = obj.find("wdl"); it != obj.end()) {
        if (it->is_null()) return kTablebaseResultUnknown;
        if (it->is_number_integer()) {
            const auto n = it->get<std::int64_t>();
            return std::int8_t(n > 0 ? 1 : n < 0 ? -1 : 0);
        }
        return std::nullopt;
    }
    const auto it = obj.find("category");
    if (it == obj.end()) return std::nullopt;
    if (!it->is_string()) return kTablebaseResultUnknown;
    const auto& s = it->get_ref<const std::string&>();
    if (s == "win" || s == "cursed-win") return 1;
    if (s == "loss" || s == "blessed-loss") return -1;
    if (s == "draw") return 0;
    return kTablebaseResultUnknown;
}

// "dtm" must be present: null is unknown. The cache file keeps it in 16 bits, -32768 meaning
// unknown: a value outside -32767..32767 is no distance any position has, and cut to 16 bits it
// would read as another (70000 as 4464), so the page gives no answer.
std::optional<std::int16_t> ReadDtm(const TJson& obj) {
    const auto it = obj.find("dtm");
    if (it == obj.end()) return std::nullopt;
    if (it->is_null()) return kTablebaseDtmUnknown;
    if (!it->is_number_integer()) return std::nullopt;
    if (it->is_number_unsigned()) {
        if (it->get<std::uint64_t>() > std::uint64_t(kTablebaseDtmLargest)) return std::nullopt;
        return std::int16_t(it->get<std::uint64_t>());
    }
    const auto n = it->get<std::int64_t>();
    if (n < -kTablebaseDtmLargest || n > kTablebaseDtmLargest) return std::nullopt;
    return static_cast<std::int16_t>(n);
}

// "dtz" is optional; only its magnitude is kept (compared whole, never cut to 16 bits first).
std::optional<std::uint8_t> ReadDtz(const TJson& obj) {
    const auto it = obj.find("dtz");
    if (it == obj.end() || it->is_null()) return kTablebaseDtzUnknown;
    if (!it->is_number_integer()) return std::nullopt;
    if (it->is_number_unsigned()) return std::uint8_t(std::min<std::uint64_t>(it->get<std::uint64_t>(), 254));
    const std::int64_t v = it->get<std::int64_t>();
    if (v >= 0) return std::uint8_t(v > 254 ? 254 : v);
    if (v >= -255) return std::uint8_t(-v);
    return kTablebaseDtzUnknown;
}

std::optional<std::uint8_t> ReadSquare(char cFile, char cRank) {
    const char f = char(cFile | 0x20);
    if (f < 'a' || f > 'h' || cRank < '1' || cRank > '8') return std::nullopt;
    return std::uint8_t((f - 'a') + 8 * (cRank - '1'));
}

std::optional<TablebaseMove> ReadMove(const TJson& obj) {
    if (!obj.is_object()) return std::nullopt;
    const auto it = obj.find("uci");
    if (it == obj.end() || !it->is_string()) return std::nullopt;
    const auto& s = it->get_ref<const std::string&>();
    if (s.size() != 4 && s.size() != 5) return std::nullopt;
    TablebaseMove m;
    const auto from = ReadSquare(s[0], s[1]), to = ReadSquare(s[2], s[3]);
    if (!from || !to) return std::nullopt;
    m.m_from = *from;
    m.m_to = *to;
    if (s.size() == 5) {
        switch (s[4]) {
        case 'q': m.m_promotion = kPromotionQueen; break;
        case 'r': m.m_promotion = kPromotionRook; break;
        case 'b': m.m_promotion = kPromotionBishop; break;
        case 'n': m.m_promotion = kPromotionKnight; break;
        default: return std::nullopt;
        }
    }
    const auto result = ReadResult(obj);
    const auto dtm = ReadDtm(obj);
    const auto dtz = ReadDtz(obj);
    if (!result || !dtm || !dtz) return std::nullopt;
    m.m_result = *result;
    m.m_dtm = *dtm;
    m.m_dtz = *dtz;
    return m;
}

}  // namespace

std::optional<TablebaseAnswer> ParseTablebaseAnswer(std::string_view sPage) {
    const TJson page = TJson::parse(sPage.begin(), sPage.end(), nullptr, false);
    if (page.is_discarded() || !page.is_object()) return std::nullopt;
    TablebaseAnswer answer;
    const auto result = ReadResult(page);
    const auto dtm = ReadDtm(page);
    const auto dtz = ReadDtz(page);
    if (!result || !dtm || !dtz) return std::nullopt;
    answer.m_result = *result;
    answer.m_dtm = *dtm;
    answer.m_dtz = *dtz;
    const auto it = page.find("moves");
    if (it == page.end() || !it->is_array()) return std::nullopt;
    // More moves than any position has cannot be an answer; stop reading early.
    if (it->size() > 255) return std::nullopt;
    answer.m_vMoves.reserve(it->size());
    for (const TJson& obj : *it) {
        const auto m = ReadMove(obj);
        if (!m) return std::nullopt;
        answer.m_vMoves.push_back(*m);
    }
    return answer;
}

bool IsPlausibleTablebaseAnswer(const TablebaseAnswer& a, bool bRequireKnownValue) noexcept {
    if (bRequireKnownValue && a.m_result < -1 && a.m_dtm == kTablebaseDtmUnknown) return false;
    if (a.m_result < -2 || a.m_result > 1) return false;
    if (a.m_vMoves.size() > 255) return false;
    for (const TablebaseMove& m : a.m_vMoves)
        if (m.m_result < -2 || m.m_result > 1 || m.m_from == m.m_to || m.m_from > 63 || m.m_to > 63 ||
            (m.m_promotion != 0 && m.m_promotion != kPromotionBishop && m.m_promotion != kPromotionRook &&
             m.m_promotion != kPromotionQueen && m.m_promotion != kPromotionKnight))
            return false;
    return true;
}

}  // namespace tarnwick
