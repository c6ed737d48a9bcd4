#include "tables/no_move_table.h"

#include <cerrno>
#include <filesystem>
#include <vector>

#include "tables/lz4_files.h"
#include "tables/pos_type.h"
#include "tables/table_files.h"

namespace tarnwick::tables {

bool WriteNoMoveTable(TGlobalRegisterMap& map, std::string& sError) {
    const auto oKey = KeyFromPosType("P");
    if (!oKey) {
        sError = "no layout for P";
        return false;
    }
    std::string sWhy;
    const auto pTable = map.GetOrLoad(*oKey, &sWhy);
    if (!pTable) {
        sError = "the verified P table is not at hand: " + sWhy;
        return false;
    }
    // The values as the data file holds them: the flag byte first, one or two bytes per value.
    const std::uint64_t nCount = pTable->GetIndexCount();
    const bool bWide = pTable->ValueWidth() == 2;
    std::vector<std::uint8_t> aValues;
    aValues.reserve(std::size_t(nCount) * (bWide ? 2 : 1));
    for (std::uint64_t i = 0; i < nCount; ++i) {
        if (bWide) {
            const std::uint16_t v = pTable->StoredValue16(i);
            aValues.push_back(std::uint8_t(v & 0xFF));
            aValues.push_back(std::uint8_t(v >> 8));
        } else {
            aValues.push_back(pTable->StoredValue(i));
        }
    }
    const std::filesystem::path target = map.Folders().m_base / kNoMoveTableName;
    // The name the check loads by must end as the packed name does.
    const std::filesystem::path temp = target.parent_path() / "P_no_move.writing.lz4";
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    if (ec) {
        sError = "cannot make " + target.parent_path().string() + ": " + ec.message();
        return false;
    }
    auto Fail = [&](const std::string& s) {
        std::filesystem::remove(temp, ec);
        sError = s;
        return false;
    };
    if (!PackToLZ4eFile(aValues, temp)) return Fail(CannotWrite(temp, errno));
    // Read back as the probe reads it, and compared whole.
    TGlobalRegister check(*oKey);
    const std::string sTempName = std::filesystem::relative(temp, map.Folders().m_base, ec).string();
    if (ec || !check.LoadExplicit(map.Folders().m_base, sTempName, sWhy)) return Fail("the written table does not load: " + sWhy);
    for (std::uint64_t i = 0; i < nCount; ++i)
        if (bWide ? check.StoredValue16(i) != pTable->StoredValue16(i) : check.StoredValue(i) != pTable->StoredValue(i))
            return Fail("the written table differs at index " + std::to_string(i));
    std::filesystem::rename(temp, target, ec);
    if (ec) return Fail("cannot rename " + temp.string() + ": " + ec.message());
    return true;
}

}  // namespace tarnwick::tables
