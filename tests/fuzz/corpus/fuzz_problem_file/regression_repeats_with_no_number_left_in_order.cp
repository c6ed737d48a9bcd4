UTF-8
///#â‚¬/#t
1 #2 {
FEN2Ü‡ìõĞ//#â‚¬/#t
1 p1K3Q1/5P2/1k6
	Answer:  Qg3-g8
}

4 #2
{
	Description: pr14: en passant in the solution
	FEN: 5r2/2P1p3/1K1k2N1/1bN1p1p1/2P1P1pB/6PB/5P2/5r1R
	Answer:  f2-f4
}

5 #2
{
	Description: cp36: promotion to a knight as key
	FEN:˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜EN: 8/8/8/8/8/8/8/K1k5
}
2147483647 #2 {
FE 8/2P5/8/4k1K1/8/3Q4/8/8
	Answer:  c7-8cN
}

6 #2
{
	Description: cp43: no solutioğ (the en-ÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿpassant right of the same board is not given)
	FEN: 7R/7p/5P1k/4PKpP/8/8/8/8
	Answer: 
}

7 #3
{
	Description: pr03: rook key
	FEN: 8/8/8/8/R7/2k5/8/4K2R
	Answer:  Rh1-h3
}

8 #3
{
	Description: pr08: long castling as key
	FEN: 8/2Pp4/8/N1P5/4p3/P1k5/8/R3K3
	Answer:  0-0-0
}

9 #3
{
	Description: cp02: knight as key
	FEN: 8/2P5/8/4k1K1/8/3Q4/8/8
	Answer:  c7-8cN
}

6 #2
{
	Description: cp43: no solutioğ (the en-passant right of the same board is not given)
	FEN: 7R/7p/5P1k/4PKpP/8/8/8/8
	Answer: 
}

7 #3
{
	Description: pr03: rook key
	FEN: 8/8/8/8/R7/2k5/8/4K2R
	Answer:  Rh1-h3
}

8 #3
{
	Description: pr08: lon promotion keys, queen or rook
	FEN: 8/2P5/8/8/#2 {
FÏ‚õ}
