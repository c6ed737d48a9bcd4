// The message of the table-status command: how much endgame-table data is in memory, per
// material, and how many tables are being loaded.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tables/global_register.h"

namespace tarnwick::ui {

[[nodiscard]] std::wstring TableStatusText(const std::vector<tables::TGlobalRegisterMap::TLoadedRegister>& vLoaded,
                                           std::size_t nLoading, int nLanguage);

}  // namespace tarnwick::ui
