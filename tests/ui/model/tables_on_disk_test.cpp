// The walk over the materials of the tables on disk: enumeration order, the missing lists and
// when verification starts and ends.
#include "ui/model/tables_on_disk.h"

#include <gtest/gtest.h>

#include <set>

namespace tarnwick::ui::test {
namespace {

TEST(TablesOnDisk, MaterialsInTheirOrder) {
    EXPECT_EQ(MaterialsOfGroup(3, false), (std::vector<std::string>{"Q", "R", "B", "N"}));
    EXPECT_EQ(MaterialsOfGroup(3, true), (std::vector<std::string>{"P"}));
    EXPECT_EQ(MaterialsOfGroup(4, false),
              (std::vector<std::string>{"QQ", "QR", "QB", "QN", "Qq", "Qr", "Qb", "Qn", "RR", "RB", "RN", "Rq", "Rr",
                                        "Rb", "Rn", "BB", "BN", "Bq", "Br", "Bb", "Bn", "NN", "Nq", "Nr", "Nb", "Nn"}));
    EXPECT_EQ(MaterialsOfGroup(4, true), (std::vector<std::string>{"QP", "Qp", "RP", "Rp", "BP", "Bp", "NP", "Np", "PP",
                                                                   "Pq", "Pr", "Pb", "Pn", "Pp"}));
    // Every material once, each starting with a White man, never decreasing.
    for (int nMen = 3; nMen <= 7; ++nMen)
        for (const bool bPawns : {false, true}) {
            const auto v = MaterialsOfGroup(nMen, bPawns);
            EXPECT_EQ(std::set<std::string>(v.begin(), v.end()).size(), v.size()) << nMen;
            for (const std::string& s : v) EXPECT_TRUE(s[0] >= 'A' && s[0] <= 'Z') << s;
        }
    for (const char* s : {"Bp", "NNr", "B", "NNq", "Bqp", "Nbq"}) EXPECT_TRUE(IsExcludedFromMissingList(s)) << s;
    for (const char* s : {"Np", "NNb", "Q", "Bpp", "Nbqr"}) EXPECT_FALSE(IsExcludedFromMissingList(s)) << s;
}

TEST(TablesOnDisk, MissingListsVerificationAndTheEnd) {
    const std::set<std::string> setOnDisk = {"Q", "R", "QQ", "Qr", "P"};
    std::vector<std::string> vVerified;
    std::vector<std::wstring> vShown;
    std::vector<bool> vQuestions;
    TDiskStatusCalls calls;
    calls.m_fnHasTable = [&](const std::string& s) { return setOnDisk.count(s) != 0; };
    calls.m_fnVerify = [&](const std::string& s) {
        vVerified.push_back(s);
        return true;
    };
    int nGoOn = 1;   // answers Yes this many times
    calls.m_fnShowMissing = [&](const std::wstring& s, bool bQuestion) {
        vShown.push_back(s);
        vQuestions.push_back(bQuestion);
        return nGoOn-- > 0;
    };
    // Without verification nothing is verified; the second list's No ends the walk.
    WalkTablesOnDisk(false, std::nullopt, 1, calls);
    EXPECT_TRUE(vVerified.empty());
    ASSERT_EQ(vShown.size(), 2u);
    // The 3-men groups miss only B and N, which are never listed: the first list is the 4-men one.
    EXPECT_EQ(vShown[0], L"List of missing precalculated data for positions with 4 pieces without pawns:\n"
                         L"QR; QB; QN; Qq; Qb; Qn; RR; RB; RN; Rq; Rr; Rb; Rn; BB; BN"
                         L"\n\nShould program look for missing precalculated data for positions with more pieces?");
    EXPECT_EQ(vShown[1].rfind(L"List of missing precalculated data for positions with 4 pieces with pawns:\nQP; Qp;", 0), 0u);
    EXPECT_EQ(vQuestions, (std::vector<bool>{true, true}));

    // Verifying from a material: the ones before it are passed over.
    vShown.clear();
    nGoOn = 100;
    WalkTablesOnDisk(true, std::string("QQ"), 1, calls);
    EXPECT_EQ(vVerified, (std::vector<std::string>{"QQ", "Qr"}));
    ASSERT_FALSE(vShown.empty());
    EXPECT_FALSE(vQuestions.back()) << "the last group's list only informs";
    EXPECT_NE(vShown.back().find(L"7 pieces with pawns"), std::wstring::npos);

    // A stop in a verification ends the walk at once.
    vVerified.clear();
    vShown.clear();
    calls.m_fnVerify = [&](const std::string& s) {
        vVerified.push_back(s);
        return false;
    };
    WalkTablesOnDisk(true, std::nullopt, 1, calls);
    EXPECT_EQ(vVerified, (std::vector<std::string>{"Q"}));
    EXPECT_TRUE(vShown.empty());
}

}  // namespace
}  // namespace tarnwick::ui::test
