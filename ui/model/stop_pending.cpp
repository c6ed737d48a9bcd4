#include "ui/model/stop_pending.h"

#include "engine/search/stores/table_probe.h"
#include "problem/text_utils.h"

namespace tarnwick::ui {

std::wstring StopPendingText() {
    if (TableLoadsUnderWay() > 0)
        return SelectLangText(L"Trwa \u0142adowanie rejestru globalnego. Zatrzymanie mo\u017ce potrwa\u0107 kilka sekund...",
                              L"Global register load pending. Stopping may take a few seconds...",
                              L"\u0422\u0440\u0438\u0432\u0430\u0454 \u0437\u0430\u0432\u0430\u043d\u0442\u0430\u0436\u0435\u043d\u043d\u044f \u0433\u043b\u043e\u0431\u0430\u043b\u044c\u043d\u043e\u0433\u043e \u0440\u0435\u0454\u0441\u0442\u0440\u0443. \u0417\u0443\u043f\u0438\u043d\u043a\u0430 \u043c\u043e\u0436\u0435 \u0442\u0440\u0438\u0432\u0430\u0442\u0438 \u043a\u0456\u043b\u044c\u043a\u0430 \u0441\u0435\u043a\u0443\u043d\u0434...");
    return SelectLangText(L"Zatrzymywanie...", L"Stop pending...", L"\u0417\u0443\u043f\u0438\u043d\u043a\u0430...");
}

}  // namespace tarnwick::ui
