#include "registers/temporary/register_item.h"

namespace tarnwick {

bool IsStorableBoard(const std::uint8_t* pBoard, bool bAllowMarkedPawn) noexcept {
    int nWhiteKings = 0, nBlackKings = 0;
    for (int sq = 0; sq < 64; ++sq) {
        const std::uint8_t c = pBoard[sq];
        switch (c) {
        case 0x00: continue;
        case 0x41: ++nWhiteKings; continue;
        case 0x81: ++nBlackKings; continue;
        case 0x44: case 0x48: case 0x4C: case 0x50:
        case 0x84: case 0x88: case 0x8C: case 0x90:
            continue;
        case 0xA2:
            if (!bAllowMarkedPawn) return false;
            [[fallthrough]];
        case 0x42: case 0x82:
            if (sq < 8 || sq >= 56) return false;
            continue;
        default:
            return false;
        }
    }
    return nWhiteKings == 1 && nBlackKings == 1;
}

}  // namespace tarnwick
