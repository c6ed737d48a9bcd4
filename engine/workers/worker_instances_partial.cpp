// The worker-loop instances of the verification group -1 (moves log off and on).
#include "engine/workers/worker_loop_body.h"

namespace tarnwick {

#define TARNWICK_DEFINE_WORKER(P, V, L, Q) template TSearchResult FindMateWithScheduler<P, V, L, Q>(TChessboard&, std::uint16_t);
TARNWICK_WORKER_GROUP(TARNWICK_DEFINE_WORKER, -1, 0)
TARNWICK_WORKER_GROUP(TARNWICK_DEFINE_WORKER, -1, 1)
#undef TARNWICK_DEFINE_WORKER

}  // namespace tarnwick
