// A folder of product code left out of the ranks.
int ExtraAnswer() { return 7; }
