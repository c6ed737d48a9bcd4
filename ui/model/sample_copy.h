// The sample compositions as the user opens them: the user's own copy in the data folder, made
// from the bundled file on first use. The bundled file (beside the program, in a clone's data/
// folder) is never the one a save writes into, and a copy the user already has is never replaced.
#pragma once

#include <filesystem>
#include <string>

namespace tarnwick::ui {

struct TSampleCopy {
    std::filesystem::path m_path;   // the file to open: the copy, or the bundled file when neither exists
    bool m_bMade = false;           // the copy was made now from the bundled file
    bool m_bCopy = false;           // m_path is the user's copy
    std::string m_sError;           // not empty: no copy could be made, nothing is to be opened
};

// The copy in dataFolder for the bundled file source. A copy that is there is taken as it stands;
// none is made from a bundled file that is not there (m_path is then source, whose open says so).
[[nodiscard]] TSampleCopy PrepareSampleCopy(const std::filesystem::path& source, const std::filesystem::path& dataFolder);

}  // namespace tarnwick::ui
