UTF-8
1 #3
//!VARIANTS
//!{Main variant} Rh1-h2
//!{Wariant główny} Rh1-h3
//!{Основний варіант} Ra4-a3
//!ENDVARIANTS
{
FEN: 8/8/8/8/R7/2k5/8/4K2R
}
