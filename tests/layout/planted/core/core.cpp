// Includes nothing above it: only the link is planted.
int CoreAnswer() { return 42; }
