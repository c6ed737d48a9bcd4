UTF-8
1 #2 Requires àb
{
FEN: 8/8/8/8/8/8/8/K1k5
}
