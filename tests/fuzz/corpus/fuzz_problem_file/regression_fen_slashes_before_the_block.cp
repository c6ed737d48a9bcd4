2
//#Tcription: cp23: quiet queenom ve
WH	FEN:8///44107374182Ð "2 }

6`>>>>>>AGS
/}