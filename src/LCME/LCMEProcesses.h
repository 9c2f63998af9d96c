#ifndef MIRELTA_LCMEPROCESSES_H
#define MIRELTA_LCMEPROCESSES_H
//*************************************************************************
//* The hand-written processes
//*   The one list of the classes, for what is compiled for each of them
//*   (their pack evaluations, their sums with plain complex products, the
//*   entries of the registry, lcme::Processes()); the build reads the
//*   dictionary's headers from the includes below.
//*
//*   X(name, class, final-state momenta with every boson decaying, own sum)
//*   for each, in the order of the registry, the own sum with plain complex
//*   products being
//*     Own        UncheckedSum(p) is SumOnLanes(p);
//*     PerVertex  UncheckedSum<General>(p) is HelicitySum<General>(p), one
//*                function for the Standard Model's Higgs-vector vertex and
//*                one for the general vertex;
//*     None       there is none.
//*   lcme::hand::<name> is the class of the process <name>.
//*************************************************************************

#include "LCME/LCMEEEH.h"
#include "LCME/LCMEEEZ.h"
#include "LCME/LCMEFF.h"
#include "LCME/LCMENNH.h"
#include "LCME/LCMENNHH.h"
#include "LCME/LCMETT.h"
#include "LCME/LCMEWW.h"
#include "LCME/LCMEZH.h"
#include "LCME/LCMEZHH.h"
#include "LCME/LCMEZZ.h"
#include "LCME/LCMEZZH.h"
#include "LCME/LCMEZZZ.h"

#define MIRELTA_HAND_WRITTEN_PROCESSES(X) \
   X(ZH, LCMEZH, 3, PerVertex)            \
   X(ZZ, LCMEZZ, 4, Own)                  \
   X(WW, LCMEWW, 4, Own)                  \
   X(NNH, LCMENNH, 3, PerVertex)          \
   X(EEH, LCMEEEH, 3, PerVertex)          \
   X(EEZ, LCMEEEZ, 4, None)               \
   X(ZHH, LCMEZHH, 4, Own)                \
   X(ZZH, LCMEZZH, 5, Own)                \
   X(ZZZ, LCMEZZZ, 6, Own)                \
   X(NNHH, LCMENNHH, 4, PerVertex)        \
   X(FF, LCMEFF, 2, Own)                  \
   X(TT, LCMETT, 6, Own)

namespace lcme {
namespace hand {
#define MIRELTA_PROCESS_CLASS(Name, Class, NFinal, Sum) using Name = Class;
MIRELTA_HAND_WRITTEN_PROCESSES(MIRELTA_PROCESS_CLASS)
#undef MIRELTA_PROCESS_CLASS
} // namespace hand
} // namespace lcme

#endif
