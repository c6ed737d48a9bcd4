UTF-8


1 #2
{
	Description:UTF-8
1 #2 Requires àb
{
FEN: 8/ pr26: two keys, one mating at once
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
	Description: cp24: quiet 8/8/8queen move
	FEN: 7B/8/8/8/8/p1K3Q1/5P2/1k6
	Answer:  Qg3-g8
}

4 #2
{
	Description: pr14: en passant in the solution
	FE


1 #2
{
	Description: pr26: two keys, one mating at once
	FEN: k3N3/P7/K6p//8/8/8/8/8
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
	FEN: k3N3/P7/K6p/8/8/8/8/8
	Answer:  Ka6-b6,  Ne8-c7
}

2 #2
{
	Description: cp03: two keys
	FEN: 8/3Q4/5k2/8/8/3PB1