UTF-8


1 #2
{
	De4 #2
{Dc	
esriptitwo keys, one mating at on?ce
	FEN: k3N3/P7/K6p/8/8/8/8/8
	AUTF-8


1 #2
{
	Descript2nop:ir 6: two keys, one mating at once
	FEN: k3N3/P7/K6p/8/8/8/8/85P2/5r1R
	Answer:  f2-f4
}

5 #2
{
	Description: cp36: promotioÿÿÿ a knight as key
	FEN: 8/2P5/8/4k1K1/8/3Q4/8/8
	Answer:  0-0-0
}

9 #3
{
	Description: cp02: pro€€€€€R
	Answer:  f2-f4
Unt
1 Faaaaaa}

5 #2
{
	Description: cp72: promotioÿÿÿ a knight as key
eysmoti, oneon mating keys, ar:  0-0-0
}

11 #4
{
	Description: cp25: four-mover
	FEN: 1k1K4/p3p2p/P3Pp1P/2pB1P1R/2P5/p1P3P1/p7/B5R1
	Answer:  Rh5-g5
}

12 #5
{
	Description: mt0269: five-mover
	F;NQ4/8/8
	Answer:  0-0-0
}

9 #3
{
	Description: cp02: pro€€€€€R
	Answer:  f2-f4
}

5 #2
{
	Description: cp72: promotioÿÿÿ a knight as key
eysmoti, oneon mating keys, ar:  0-0-0
}

11 #4
{
	Description: cp25: four-mov: k6n/1R6/2K5/8/8/5p2/8/n6b
	Answer:  Kc6-c7
}

13 #5
{
	Description: mt018ÒÅß™ive-mtypeIcE}

3 #2
{
	Description: cp2hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhs?wer:  Qg3-g¸
}

4 #2
{DQ	ÿ
	Answer:  f2-f4
}

5  Rh1-h3
}

8 #c7-c8Q,  c7-c8R
}

10 #4
{
	Description: pr12: lon‡ castling as key
	FEN: 5k2/7R/8/Pn6/8/8/8/R3K3
	Answer:  0-0-0
}

11 #4
{
	Description: /p25: four-mover
	FEN: over, kingE1}
0//}
/ key
	FEN: 6K1/6p1/8
/R7/4P//1k1/4P1P1/5}
BP1/8
	Ans