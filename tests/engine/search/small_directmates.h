// Small directmates with their keys: mates in one of every kind (castling, en passant,
// promotions), several keys, castling and en passant as keys and as Black's defence, promotion
// keys, positions without a solution (stalemate traps, the en-passant right withheld), short
// solutions. Shared by the mate-search tests and the online tests.
#pragma once

namespace tarnwick::test {

struct TSmallDirectmate {
    const char* m_szName;
    const char* m_szFen;
    int m_nMoves;
    const char* m_szExpected;  // sorted long algebraic, "-" for none
};

inline constexpr TSmallDirectmate kSmallDirectmates[] = {
    {"rook_mate_in_one", "k7/8/1K6/8/8/8/8/7R w - - 0 1", 1, "h1h8"},
    {"promotion_mate_in_one_two_kinds", "k7/2P5/1K6/8/8/8/8/8 w - - 0 1", 1, "c7c8q c7c8r"},
    {"king_and_pawns", "8/8/8/2k5/1pP5/1K6/8/8 w - - 0 1", 1, ""},
    {"en_passant_opens_line", "7R/7p/5P1k/4PKpP/8/8/8/8 w - g6 0 1", 1, ""},
    {"no_mate_in_one_stalemate", "k7/8/1K6/8/8/8/8/8 w - - 0 1", 1, "-"},
    {"pr01_castling_in_tree", "8/Q7/8/8/8/8/8/2k1K2R w K - 0 1", 2, "a7f2"},
    {"pr01_castling_withheld", "8/Q7/8/8/8/8/8/2k1K2R w - - 0 1", 2, ""},
    {"pr15_en_passant_key", "7R/7p/5P1k/4PKpP/8/8/8/8 w - g6 0 1", 2, "h5g6"},
    {"cp43_no_solution_without_right", "7R/7p/5P1k/4PKpP/8/8/8/8 w - - 0 1", 2, "-"},
    {"pr19_knight_promotion_key", "7n/2p1Pp2/2PppRp1/2pk2P1/B1Np4/3Kp3/4P3/8 w - - 0 1", 2, "e7e8n"},
    {"pr26_two_keys_one_mates_at_once", "k3N3/P7/K6p/8/8/8/8/8 w - - 0 1", 2, "a6b6 e8c7"},
    {"pr27", "k7/P1p5/1K6/8/N7/8/8/8 w - - 0 1", 2, "b6a6"},
    {"cp01_no_solution", "8/8/8/8/8/8/8/k1K5 w - - 0 1", 2, "-"},
    {"cp03_two_keys", "8/3Q4/5k2/8/8/3PB1P1/8/K2B4 w - - 0 1", 2, "d1b3 d1h5"},
    {"cp46_bishop_promotion", "8/2P4R/1P1k4/8/2K2P2/8/8/8 w - - 0 1", 2, "c7c8b"},
    {"cp47_rook_promotion", "8/2P4R/3k4/8/2K2PP1/8/8/8 w - - 0 1", 2, "c7c8r"},
    {"cp48_knight_promotion", "8/2P4R/k7/8/2K2PP1/8/8/8 w - - 0 1", 2, "c7c8n"},
    {"cp49_queen_promotion", "8/2P4R/5k2/8/2K2PP1/8/8/8 w - - 0 1", 2, "c7c8q"},
    {"pr03_rook_key", "8/8/8/8/R7/2k5/8/4K2R w K - 0 1", 3, "h1h3"},
    {"pr08_long_castling_key", "8/2Pp4/8/N1P5/4p3/P1k5/8/R3K3 w Q - 0 1", 3, "e1c1"},
    {"pr08_castling_withheld", "8/2Pp4/8/N1P5/4p3/P1k5/8/R3K3 w - - 0 1", 3, ""},
    {"pr18_promotion_in_tree", "k7/2K5/4P3/8/2B5/8/8/8 w - - 0 1", 3, "c7b6"},
    {"pr31_no_solution", "k7/P7/K7/5p2/8/7B/4p1P1/8 w - - 0 1", 3, "-"},
    {"cp02_promotion_keys", "8/2P5/8/8/8/8/N7/k1K5 w - - 0 1", 3, "c7c8q c7c8r"},
    {"pr12_castling_key_four", "5k2/7R/8/Pn6/8/8/8/R3K3 w Q - 0 1", 4, "e1c1"},
    {"pr07_black_castling_right", "2n1k2r/R2R2p1/2P1K2p/8/8/8/8/8 w k - 0 1", 4, "d7d8"},
    {"pr07_black_castling_withheld", "2n1k2r/R2R2p1/2P1K2p/8/8/8/8/8 w - - 0 1", 4, ""},
    {"pr09_black_castles_against_a_try", "r3k3/2Qp3R/1p6/1b2K3/4p3/8/5p2/8 w q - 0 1", 4, "e5d4"},
    {"five_rook_and_king_too_short", "8/8/8/3k4/8/8/8/R3K3 w - - 0 1", 5, "-"},
    {"mt0269_five_mover", "k6n/1R6/2K5/8/8/5p2/8/n6b w - - 0 1", 5, "c6c7"},
};

}  // namespace tarnwick::test
