1 #2
//#TAGS
//#x}