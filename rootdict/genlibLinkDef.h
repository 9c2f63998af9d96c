#ifdef __CLING__
#pragma link off all globals;
#pragma link off all classes;
#pragma link off all functions;

// The parameter set derives its couplings again after reading.
#pragma link C++ class GENSMParameters-;
#pragma link C++ class GENDecayMode+;
#pragma link C++ class GENModePicker+;
// Streamers written by hand: the entry releases a default-built table before
// reading and checks what it read; the branch never deletes the caller's
// daughter branches.
#pragma link C++ class GENPDTEntry-;
#pragma link C++ class GENPDTWBoson+;
#pragma link C++ class GENPDTZBoson+;
#pragma link C++ class GENPDTPhoton+;
#pragma link C++ class GENPDTGluon+;
#pragma link C++ class GENBranch-;
#pragma link C++ class GENFrame+;
#pragma link C++ class GENPhase2+;
#endif
