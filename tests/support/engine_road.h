// The engine's road for one test: set on construction, the road as it stood before again after
// (the families stay installed).
// For tests that link the solving library (InstallEngineFamilies, SetEngineRoad).
#pragma once

#include "solving/engine_setup.h"

namespace tarnwick::test {

class TRoadScope {
public:
    explicit TRoadScope(const TEngineRoad& road) : m_previous(CurrentEngineRoad()) {
        InstallEngineFamilies();
        SetEngineRoad(road);
    }
    ~TRoadScope() { SetEngineRoad(m_previous); }
    TRoadScope(const TRoadScope&) = delete;
    TRoadScope& operator=(const TRoadScope&) = delete;

private:
    TEngineRoad m_previous;
};

}  // namespace tarnwick::test
