#ifdef __CLING__
#pragma link off all globals;
#pragma link off all classes;
#pragma link off all functions;

#pragma link C++ namespace lcme;
#pragma link C++ class lcme::LCMEBase+;
#pragma link C++ class lcme::LCMEEEH-;
#pragma link C++ class lcme::LCMEEEZ-;
#pragma link C++ class lcme::LCMEFF-;
#pragma link C++ class lcme::LCMENNH-;
#pragma link C++ class lcme::LCMENNHH-;
#pragma link C++ class lcme::LCMEProcess-;
#pragma link C++ struct lcme::ProcessEntry-;
#pragma link C++ function lcme::Processes;
#pragma link C++ function lcme::FindProcess;
#pragma link C++ class lcme::LCMETT-;
#pragma link C++ struct hel::TripleGaugeCouplings+;
#pragma link C++ class lcme::LCMEWW-;
#pragma link C++ class lcme::LCMEZH-;
#pragma link C++ class lcme::LCMEZHH-;
#pragma link C++ class lcme::LCMEZZ-;
#pragma link C++ class lcme::LCMEZZH-;
#pragma link C++ class lcme::LCMEZZZ-;
#endif
