// The comments a read of a file meets that a save does not write back: counted once each,
// wherever they stand, and only those (a "//" inside a description is text, the special lines of
// tags, variants and sort indications are read, and the text of a problem that cannot be read is
// written back with its comments).
#include <gtest/gtest.h>

#include <string>

#include "problem/problem_file.h"

namespace tarnwick {
namespace {

const std::string kBlock = "{\n\tFEN: 8/3Q4/5k2/8/8/3PB1P1/8/K2B4\n}\n";

TEST(DroppedComments, CountedOnceWhereverTheyStand) {
    const struct {
        const char* m_szName;
        std::string m_sText;
        std::size_t m_nComments;
        std::size_t m_nProblems;
    } aCases[] = {
        {"none", "UTF-8\n\n1 #2\n" + kBlock, 0, 1},
        {"special lines are read",
         "UTF-8\n\n1 #2\n//#TAGS\n//#Zugzwang\n//!VARIANTS\n//!{Main variant} Qd7-d4\n//!ENDVARIANTS\n"
         "//@SortIndications: Qd7-d4\n" + kBlock, 0, 1},
        {"between problems and at the end",
         "UTF-8\n// first\n/* second\n spans lines */\n1 #2\n" + kBlock + "\n// third\n2 #2\n" + kBlock + "/* last */\n", 4, 2},
        {"after a header and inside a block",
         "UTF-8\n\n1 #2 AllSolutions // why\n{\n\t/* here */ FEN: 8/3Q4/5k2/8/8/3PB1P1/8/K2B4 // and here\n}\n", 3, 1},
        {"a description keeps its slashes",
         "UTF-8\n\n1 #2\n{\n\tDescription: see http://example.org /* not one */\n\tFEN: 8/3Q4/5k2/8/8/3PB1P1/8/K2B4\n}\n", 0, 1},
        {"an unknown special line is dropped", "UTF-8\n\n1 #2\n//@Unknown: x\n" + kBlock, 1, 1},
        {"the kept text of a bad problem keeps its own",
         "UTF-8\n\n1 #2\n" + kBlock + "\n2 #2 // kept\n{ FEN: K7/8/8/8/8/8/8/kk6 /* kept */ }\n// dropped\n", 1, 1},
    };
    for (const auto& c : aCases) {
        TProblemMap map;
        TProblemReadReport report;
        report.m_bKeepUnread = true;
        ReadProblemText(c.m_sText, map, false, &report);
        EXPECT_EQ(map.size(), c.m_nProblems) << c.m_szName;
        EXPECT_EQ(report.m_nDroppedComments, c.m_nComments) << c.m_szName;
    }
}

}  // namespace
}  // namespace tarnwick
