2147483çççççççççççççççççWHççççççççççvrççççççççRççççççççççççççççççççççççççç∂ççççç648 #2 UTF-5 #2
{
	Description: cp36: promotion to a given)
	FEN: 7R/7p/5P1k/4P8
1 #2 Requires √†b
{
FEN: 8/8/8KpP/8/8/8/8
	Answer: 
}

7 #3
{
	Description: pr03: rook key
	FEN: 8/8/8/8/R7/2k5/8/4K2R
	Answer:  Rh1-h3
}ˆı«ﬂ‹óö‚same board is not given)
	FEN:-7R/7p/5P1k/4PKpP/8/8/8/8
	Answer: 
}

7 #3
{
	Description: pr0en)†{
FEN: 8/8/8/8/8/8/8/K1k5
}
2147483647 #2 {
FEN: 8/8/8/8/8/8ççççççççççççççççççççççççççççççççççççççççççççççççççççççççççççççç648 #2 {
FEN:
	FEN: 7R/7p/5P1k/4P8
1 #2 Requires √†b
{
FEN: 8/8/8KpP/8/8/8/8
	Answer: 
} 8/8

7 #/8/8/8/83
{
	Description/:8