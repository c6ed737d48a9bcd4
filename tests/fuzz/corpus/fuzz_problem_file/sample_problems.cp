UTF-8


1 #2
{
	Description: pr26: two keys, one mating at once
	FEN: k3N3/P7/K6p/8/8/8/8/8
	Answer:  Ka6-b6,  Ne8-c7
}

2 #2
{
	Description: cp03: two keys
	FEN: 8/3Q4/5k2/8/8/3PB1P1/8/K2B4
	Answer:  Bd1-h5,  Bd1-b3
}

3 #2
{
	Description: cp24: quiet queen move
	FEN: 7B/8/8/8/8/p1K3Q1/5P2/1k6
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
	FEN: 8/2P5/8/4k1K1/8/3Q4/8/8
	Answer:  c7-c8N
}

6 #2
{
	Description: cp43: no solution (the en-passant right of the same board is not given)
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
	Description: cp02: promotion keys, queen or rook
	FEN: 8/2P5/8/8/8/8/N7/k1K5
	Answer:  c7-c8Q,  c7-c8R
}

10 #4
{
	Description: pr12: long castling as key
	FEN: 5k2/7R/8/Pn6/8/8/8/R3K3
	Answer:  0-0-0
}

11 #4
{
	Description: cp25: four-mover
	FEN: 1k1K4/p3p2p/P3Pp1P/2pB1P1R/2P5/p1P3P1/p7/B5R1
	Answer:  Rh5-g5
}

12 #5
{
	Description: mt0269: five-mover
	FEN: k6n/1R6/2K5/8/8/5p2/8/n6b
	Answer:  Kc6-c7
}

13 #5
{
	Description: mt0184: five-mover, king key
	FEN: 6K1/6p1/8/R7/4P1k1/4P1P1/5BP1/8
	Answer:  Kg8-h7
}
