#ifdef __CLING__
#pragma link off all globals;
#pragma link off all classes;
#pragma link off all functions;

// Explicit streamer (ANL4DVector::Streamer).
#pragma link C++ class ANL4DVector-;
#pragma link C++ function operator+(const ANL4DVector&, const ANL4DVector&);
#pragma link C++ function operator-(const ANL4DVector&, const ANL4DVector&);
#pragma link C++ function operator*(const ANL4DVector&, const ANL4DVector&);
#endif
