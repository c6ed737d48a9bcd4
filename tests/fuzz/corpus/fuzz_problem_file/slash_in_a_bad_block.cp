UTF-8
// comment
1 #2 {
FEN: x
/ }
}
