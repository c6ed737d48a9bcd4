// The engine's road for one test: set on construction, the programs' default road again after.
// For tests that link the solving library (InstallEngineFamilies, SetEngineRoad).
#pragma once

#include "solving/engine_setup.h"

namespace tarnwick::test {

class TRoadScope {
public:
    explicit TRoadScope(const TEngineRoad& road) {
        InstallEngineFamilies();
        SetEngineRoad(road);
    }
    ~TRoadScope() { SetEngineRoad(TEngineRoad{}); }
    TRoadScope(const TRoadScope&) = delete;
    TRoadScope& operator=(const TRoadScope&) = delete;
};

}  // namespace tarnwick::test
