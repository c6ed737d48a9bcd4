1#FEN:x}-8
/}
UTF-8
/* commen…õ0 #ic_st/*8 #3
{/K1k5ÿÿFEN: HINS1{FEN:t7__=xx1gIcS//1{