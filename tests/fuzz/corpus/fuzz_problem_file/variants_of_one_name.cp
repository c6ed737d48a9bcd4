UTF-8
1 #2
//!VARIANTS
//!Rh1-h3
//!Ra4-a3
//!{x} Rh1-h2
//!{x} Rh1-h1
//!{x (2)} Ra4-a1
//!ENDVARIANTS
{
FEN: 8/8/8/8/R7/2k5/8/4K2R
}
