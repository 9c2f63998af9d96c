#ifdef __CLING__
#pragma link off all globals;
#pragma link off all classes;
#pragma link off all functions;

#pragma link C++ namespace lcme;
#pragma link C++ class lcme::TAttLockable+;
#endif
