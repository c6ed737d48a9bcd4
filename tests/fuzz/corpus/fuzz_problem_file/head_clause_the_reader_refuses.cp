UTF-8
//!default #2 Foo
1 #2
{
FEN: 8/8/8/8/8/8/8/K1k5
}
