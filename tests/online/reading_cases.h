// The value readings of the service's answers, one row per edge: the parser's table, also served
// whole by the loopback service.
#pragma once

namespace tarnwick::test {

struct TReadingCase {
    const char* m_szName;
    const char* m_szTop;   // top-level fields (without "moves")
    int m_nResult;
    int m_nDtm;
    int m_nDtz;
};

// One move e2e4 carries the same fields, so each row checks the top level and a move alike.
inline constexpr TReadingCase kReadings[] = {
    {"wdl_2_is_win", R"("wdl":2,"dtm":7,"dtz":3)", 1, 7, 3},
    {"wdl_minus_1_is_loss", R"("wdl":-1,"dtm":-6,"dtz":-3)", -1, -6, 3},
    {"wdl_null_is_unknown", R"("wdl":null,"category":"win","dtm":null,"dtz":null)", -2, -32768, 255},
    {"wdl_wins_over_category", R"("wdl":0,"category":"win","dtm":null)", 0, -32768, 255},
    {"cursed_win_is_win", R"("category":"cursed-win","dtm":101)", 1, 101, 255},
    {"blessed_loss_is_loss", R"("category":"blessed-loss","dtm":-100)", -1, -100, 255},
    {"maybe_win_is_unknown", R"("category":"maybe-win","dtm":null)", -2, -32768, 255},
    {"category_after_a_blank", R"("category": "draw", "dtm": 0)", 0, 0, 255},
    {"dtz_300_is_254", R"("category":"win","dtm":1,"dtz":300)", 1, 1, 254},
    {"dtz_minus_300_is_unknown", R"("category":"loss","dtm":-2,"dtz":-300)", -1, -2, 255},
    {"dtz_minus_255_is_255", R"("category":"loss","dtm":-2,"dtz":-255)", -1, -2, 255},
    {"dtm_32767_is_kept", R"("category":"win","dtm":32767)", 1, 32767, 255},
    {"dtm_minus_32767_is_kept", R"("category":"loss","dtm":-32767)", -1, -32767, 255},
    {"dtz_65541_is_254_not_5", R"("category":"win","dtm":1,"dtz":65541)", 1, 1, 254},
    {"dtz_minus_65539_is_unknown_not_3", R"("category":"loss","dtm":-2,"dtz":-65539)", -1, -2, 255},
};

}  // namespace tarnwick::test
