1{FEN:x}
1//}