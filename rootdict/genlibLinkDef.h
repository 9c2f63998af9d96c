#ifdef __CLING__
#pragma link off all globals;
#pragma link off all classes;
#pragma link off all functions;

#pragma link C++ class GENDecayMode+;
#pragma link C++ class GENModePicker+;
// Streamer written by hand: it releases a default-built table before reading.
#pragma link C++ class GENPDTEntry-;
#pragma link C++ class GENPDTWBoson+;
#pragma link C++ class GENPDTZBoson+;
#pragma link C++ class GENPDTPhoton+;
#pragma link C++ class GENPDTGluon+;
#pragma link C++ class GENBranch+;
#pragma link C++ class GENFrame+;
#pragma link C++ class GENPhase2+;
#endif
