// Settings files on any bytes: read every key, write one, read again. A write that reports
// success reads back as written and leaves every other key's value as it was; a write that
// fails leaves the file byte for byte as it was.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ini_file.h"
#include "platform/text.h"
#include "tests/fuzz/fuzz_support.h"

using namespace tarnwick;

namespace {

// Keys of the settings file and of the autosave companion, and a few others.
const std::vector<std::wstring>& Keys() {
    static const std::vector<std::wstring> v = {L"QuickMode", L"SchedulerLevels", L"MaxMemRatioForTempReg",
                                                L"PrecalcPath", L"LanguageId", L"FEN", L"Description", L"a", L"b"};
    return v;
}
const std::vector<std::wstring>& Sections() {
    static const std::vector<std::wstring> v = {L"chess", L"autosave", L"x"};
    return v;
}

std::vector<std::optional<std::wstring>> ReadAll(const std::filesystem::path& path) {
    std::vector<std::optional<std::wstring>> v;
    for (const std::wstring& sSection : Sections())
        for (const std::wstring& sKey : Keys()) v.push_back(platform::FindIniValue(path, sSection, sKey));
    return v;
}

}  // namespace

// Input: one byte choosing the section and key, the value up to the first zero byte, then the
// file's bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    if (nSize < 1 || nSize > 1 << 16) return 0;
    const std::size_t nSection = (pData[0] >> 4) % Sections().size(), nKey = (pData[0] & 15) % Keys().size();
    const std::string sRest(reinterpret_cast<const char*>(pData + 1), nSize - 1);
    const std::size_t nZero = sRest.find('\0');
    const std::string sValueBytes = sRest.substr(0, nZero);
    const std::string sFile = nZero == std::string::npos ? std::string() : sRest.substr(nZero + 1);
    if (!platform::IsValidUtf8(sValueBytes)) return 0;
    const std::wstring sValue = platform::Utf8ToWide(sValueBytes);

    static const fuzz::TScratchFile file("settings.ini");
    file.Write(sFile.data(), sFile.size());
    const auto vBefore = ReadAll(file.Path());
    // The value with its line is the value every read takes; a line no read takes is never one a
    // read of that section finds.
    for (std::size_t i = 0; i < vBefore.size(); ++i) {
        const auto oAt = platform::FindIniValueAt(file.Path(), Sections()[i / Keys().size()], Keys()[i % Keys().size()]);
        fuzz::Check(oAt.has_value() == vBefore[i].has_value() && (!oAt || oAt->m_sValue == *vBefore[i]),
                    "the value with its line is not the value read");
        for (const auto& l : platform::IniKeyLinesNotRead(file.Path(), Sections()[i / Keys().size()]))
            fuzz::Check(!oAt || l.m_nLine != oAt->m_nLine, "a line said not to be read is the one read");
    }
    const std::wstring& sSection = Sections()[nSection];
    const std::wstring& sKey = Keys()[nKey];
    const bool bWritten = platform::WriteIniString(file.Path(), sSection, sKey, sValue);
    const auto vAfter = ReadAll(file.Path());
    if (!bWritten) {
        fuzz::Check(file.Read() == sFile, "a failed write changed the file");
        return 0;
    }
    for (std::size_t i = 0; i < vBefore.size(); ++i) {
        if (i == nSection * Keys().size() + nKey) {
            fuzz::Check(vAfter[i] == std::optional<std::wstring>(sValue), "a written value does not read back");
        } else {
            fuzz::Check(vAfter[i] == vBefore[i],
                        "a write changed the value of " +
                            platform::WideToUtf8(Sections()[i / Keys().size()] + L"/" + Keys()[i % Keys().size()]));
        }
    }
    // Writing the same value again changes nothing.
    const std::string sOnce = file.Read();
    fuzz::Check(platform::WriteIniString(file.Path(), sSection, sKey, sValue), "a second equal write failed");
    fuzz::Check(file.Read() == sOnce, "a second equal write changed the file");
    return 0;
}
