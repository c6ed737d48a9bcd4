UTF-8
1 #2 {
FEN: 8/8/8/8/R7/2k5/8/4K2R
}
2 #2
//#TAGS
//#café
{
D: café
FEN: 8/8/8/8/R7/2k5/8/4K2R
}
