#include "ui/model/sample_copy.h"

#include <system_error>

#include "platform/file_io.h"

namespace tarnwick::ui {

TSampleCopy PrepareSampleCopy(const std::filesystem::path& source, const std::filesystem::path& dataFolder) {
    TSampleCopy copy;
    if (dataFolder.empty()) {
        copy.m_sError = "no data folder ($XDG_DATA_HOME) and no home folder";
        return copy;
    }
    copy.m_path = dataFolder / source.filename();
    copy.m_bCopy = true;
    std::error_code ec;
    // Whatever stands at the name is the user's: opened as it is (a folder there fails the open
    // with its own reason), never written over.
    if (std::filesystem::exists(std::filesystem::symlink_status(copy.m_path, ec))) return copy;
    if (!std::filesystem::is_regular_file(source, ec)) {
        copy.m_path = source;
        copy.m_bCopy = false;
        return copy;
    }
    std::string sText;
    std::string sError;
    if (!std::filesystem::is_directory(dataFolder, ec) && !std::filesystem::create_directories(dataFolder, ec) && ec)
        copy.m_sError = ec.message();
    else if (!platform::ReadWholeFile(source, sText, sError, {std::size_t(256) << 20, platform::kNoLineLimit}))
        copy.m_sError = sError;
    else if (!platform::WriteFileReplacing(copy.m_path, sText, sError))
        copy.m_sError = sError;
    if (!copy.m_sError.empty()) {
        copy.m_path.clear();
        copy.m_bCopy = false;
        return copy;
    }
    copy.m_bMade = true;
    return copy;
}

}  // namespace tarnwick::ui
