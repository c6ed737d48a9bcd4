#include "ui/model/stop_pending.h"

#include "engine/search/stores/table_probe.h"
#include "problem/text_utils.h"
#include "ui/model/texts.h"

namespace tarnwick::ui {

std::wstring StopPendingText() {
    if (TableLoadsUnderWay() > 0)
        return Text(TText::GlobalRegisterStopPending);
    return Text(TText::StopPending);
}

}  // namespace tarnwick::ui
