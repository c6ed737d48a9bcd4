#include "core/chessboard_id.h"
#include "registers/temporary/chessboard_register.h"

namespace tarnwick {

std::string DatabaseFileStem(std::string_view sIdText) {
    return std::string(sIdText) + "." + GetLetterCaseCode(sIdText);
}

std::string BoardIdText(const std::uint8_t* pBoard) {
    TChessboardId id;
    try {
        id.SetBoard(pBoard);
    } catch (...) {
        return {};  // a board the identifier cannot pack has no database files
    }
    return ToAlphanum6(id);
}

}  // namespace tarnwick
