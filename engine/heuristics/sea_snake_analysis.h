// The analyses of the island cache that belong to the sea snake: where the shuttling piece
// stands, and the White king's path over the island towards the approach square.
#pragma once

#include "registers/temporary/analysis_cache.h"

namespace tarnwick {

// The callables the problem's island cache is built with. The corner marks and the island build
// are left empty: an entry then holds the map it was stored with and no corner marks.
[[nodiscard]] TAnalysisFunctions MakeSeaSnakeAnalysisFunctions();

}  // namespace tarnwick
