#ifdef __CLING__
#pragma link off all globals;
#pragma link off all classes;
#pragma link off all functions;

#pragma link C++ typedef Complex_t;
#pragma link C++ class TVectorC+;
#pragma link C++ class HELFermion+;
#pragma link C++ class HELVector+;
#pragma link C++ class HELScalar+;
#pragma link C++ class HELVertex+;
#endif
