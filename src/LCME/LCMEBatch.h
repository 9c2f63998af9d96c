#ifndef MIRELTA_LCMEBATCH_H
#define MIRELTA_LCMEBATCH_H
//*************************************************************************
//* lcme::batch
//*   The evaluation of many events on packs of doubles: the instruction
//*   set chosen at run time and, per process with a pack evaluation, the
//*   entry that runs it on that instruction set.
//*
//*   The widest set the processor supports is taken: AVX-512 (8 events per
//*   pack), AVX2 (4), SSE2 (2, every x86-64); elsewhere none, and batches
//*   run event by event. The environment variable MIRELTA_SIMD (scalar,
//*   sse2, avx2, avx512) asks for a narrower one; every choice gives the
//*   same bits.
//*************************************************************************

#include "RtypesCore.h"

namespace lcme {

class LCMEFF;
class LCMENNH;
class LCMENNHH;
class LCMETT;
class LCMEWW;
class LCMEZH;
class LCMEZHH;
class LCMEZZ;
class LCMEZZH;
class LCMEZZZ;

namespace batch {

enum EInstructionSet { kScalar, kSSE2, kAVX2, kAVX512 };

// The set in use: chosen once, on the first call.
EInstructionSet Chosen();
// Its name ("avx512", ...) and the number of events per pack.
const char *Name(EInstructionSet set);
Int_t       Width(EInstructionSet set);

// Evaluates the batch on packs of the chosen set and returns true, or
// returns false (no pack evaluation: scalar) and leaves `out` alone.
Bool_t OnLanes(const LCMEFF &process, Long64_t n, const Double_t *momenta, Double_t *out);
Bool_t OnLanes(const LCMENNH &process, Long64_t n, const Double_t *momenta, Double_t *out);
Bool_t OnLanes(const LCMENNHH &process, Long64_t n, const Double_t *momenta, Double_t *out);
Bool_t OnLanes(const LCMETT &process, Long64_t n, const Double_t *momenta, Double_t *out);
Bool_t OnLanes(const LCMEWW &process, Long64_t n, const Double_t *momenta, Double_t *out);
Bool_t OnLanes(const LCMEZH &process, Long64_t n, const Double_t *momenta, Double_t *out);
Bool_t OnLanes(const LCMEZHH &process, Long64_t n, const Double_t *momenta, Double_t *out);
Bool_t OnLanes(const LCMEZZ &process, Long64_t n, const Double_t *momenta, Double_t *out);
Bool_t OnLanes(const LCMEZZH &process, Long64_t n, const Double_t *momenta, Double_t *out);
Bool_t OnLanes(const LCMEZZZ &process, Long64_t n, const Double_t *momenta, Double_t *out);

} // namespace batch
} // namespace lcme

#endif
