1 #2
//#TAGS
//#≥Ûdü
{
	Description: ≈Å√≥d≈∫
	FEN: 8/3Q4/5k2/8/8/3PB1P1/8/K2B4
}

2 #2
{
	Description: z≥Ûd
	FEN: 8/3Q4/5k2/8/8/3PB1P1/8/K2B4X
}
