1 #2
//#TAGS
//#wąż morski
{
Description: ünïcödé – Łódź
FEN: 8/8/8/8/R7/2k5/8/4K2R
}
