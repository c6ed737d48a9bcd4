UTF-8
1 #2
//!VARIANTS
//!{Main
Line} Bd1-h5 Kf6-e5
//!ENDVARIANTS
{
	FEN: 8/3Q4/5k2/8/8/3PB1P1/8/K2B4
}

2 #2
{
	FEN: 8/8/8/8/8/8/8/K1k5
}
