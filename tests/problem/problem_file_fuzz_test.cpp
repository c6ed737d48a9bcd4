// Mutated problem files: every input is either read or refused with a message, never a
// crash; whatever is read writes back to an equal record.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "problem/problem_file.h"

namespace tarnwick {
namespace {

const char* const kSeed = R"(UTF-8
//!default #2 AllSolutions
1 #2 NoMirror THREADS 4^2 GUICHECK 2 Requires x SH_KEYSQUARE (e4) SH_ZUGZWANG OFF
//#TAGS
//#Zugzwang
//!VARIANTS
//!{Main variant} Qa7-f2 Kc1-b1[forced] Qf2-b2
//!ENDVARIANTS
//@SortIndications: 1.Qa7-f2; ~2.Qf2:b2*+
{
	Description: text
	W: Ke1, Rh1, Qa7
	B: Kc1
	Answer: Qa7-f2, 0-0
}
2 {
	FEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR
	MOVES: e2-e4 e7-e5 Ng1-f3
	SWM: Nb1-c3
}
)";

TEST(ProblemFileFuzz, MutatedInputsAreReadOrRefused) {
    std::mt19937 rng(12345);
    const std::string sAlphabet = "{}:,-#/*!@^_ \n\tKQRBNPkqrbnp0123456789abcdefghOFFsSx()[]~.;\xa0\xc5\xbc";
    std::string sSample;
    {
        std::ifstream in(std::filesystem::path(TARNWICK_SOURCE_DIR) / "data" / "sample_problems.cp");
        std::stringstream ss;
        ss << in.rdbuf();
        sSample = ss.str();
    }
    ASSERT_FALSE(sSample.empty()) << "data/sample_problems.cp is missing or empty";
    int nRead = 0, nRefused = 0;
    for (int nCase = 0; nCase < 3000; ++nCase) {
        std::string s = (nCase % 3 == 0 && !sSample.empty()) ? sSample : std::string(kSeed);
        const int nEdits = 1 + int(rng() % 4);
        for (int e = 0; e < nEdits && !s.empty(); ++e) {
            const std::size_t nPos = rng() % s.size();
            switch (rng() % 4) {
            case 0: s[nPos] = sAlphabet[rng() % sAlphabet.size()]; break;
            case 1: s.erase(nPos, 1 + rng() % 8); break;
            case 2: s.insert(nPos, 1, sAlphabet[rng() % sAlphabet.size()]); break;
            default: s.resize(nPos); break;
            }
        }
        TProblemMap map;
        bool bOk = false;
        try {
            ReadProblemText(s, map, false);
            bOk = true;
        } catch (const std::string&) {
        } catch (const std::exception&) {
        }
        if (!bOk) {
            ++nRefused;
            // A tolerant read of the same text ends too, keeps or skips something, and every
            // skip says where.
            TProblemMap tolerant;
            TProblemReadReport report;
            try {
                ReadProblemText(s, tolerant, false, &report);
                // Text outside any problem is no problem: it is said among the warnings.
                if (tolerant.empty() && report.m_vSkipped.empty() && report.m_vWarnings.empty())
                    ADD_FAILURE() << "nothing read, nothing skipped:\n" << s;
                for (const std::string& sSkipped : report.m_vSkipped)
                    EXPECT_NE(sSkipped.find("line "), std::string::npos) << sSkipped;
            } catch (const std::string&) {
            } catch (const std::exception&) {
            }
            continue;
        }
        ++nRead;
        const std::string sWritten = ProblemFileText(map);
        TProblemMap again;
        try {
            ReadProblemText(sWritten, again, false);
        } catch (const std::string& sError) {
            ADD_FAILURE() << "written text refused: " << sError << "\n--- input:\n" << s << "\n--- written:\n" << sWritten;
            continue;
        }
        ASSERT_EQ(map.size(), again.size());
        for (const auto& [nId, p] : map) {
            std::string sDiff;
            EXPECT_TRUE(IsSameProblemRecord(*p, *again.at(nId), &sDiff))
                << sDiff << "\n--- input:\n" << s << "\n--- written:\n" << sWritten;
        }
    }
    EXPECT_GT(nRead, 100);
    EXPECT_GT(nRefused, 100);
}

}  // namespace
}  // namespace tarnwick
