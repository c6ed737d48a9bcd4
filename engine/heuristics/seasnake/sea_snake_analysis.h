// The analyses of the island cache that belong to the sea snake: where the shuttling piece
// stands, and the White king's path over the island towards the approach square.
#pragma once

#include "registers/temporary/analysis_cache.h"

namespace tarnwick {

// The callables the problem's island cache is built with: the shuttling piece's square, the king's
// paths and the island build. The corner marks are left empty: an entry holds no marked squares.
[[nodiscard]] TAnalysisFunctions MakeSeaSnakeAnalysisFunctions();

}  // namespace tarnwick
