//*************************************************************************
//* The processes' own polarised sums with plain complex products
//*
//* This unit is compiled with -fcx-limited-range: a complex product is
//* (ac - bd) + i(ad + bc), without the test for a NaN + i NaN result and
//* C99's recovery of infinities behind it, which otherwise follows every
//* product and keeps the products from being scheduled and vectorised
//* together. The callers (LCMEBase::ExactUnchecked) use a result only where
//* it has the recovering evaluation's bits, and otherwise take their
//* term-by-term sum.
//*
//* Complex quotients keep the run-time library's algorithm: the kernels
//* divide with detail::Quotient, whose finite case is written out in real
//* arithmetic; its other cases only arise after a raised flag.
//*
//* The unit is linked after every unit compiled with the recovering
//* products, so that an inline function that both emit is taken from the
//* recovering one.
//*************************************************************************

#include "LCME/LCMEProcesses.h"

// Each sum is flattened (MIRELTA_FLATTEN): every kernel it calls is
// compiled into it here, with plain products, rather than called in another
// unit's recovering copy.

namespace lcme {

#define MIRELTA_UNCHECKED_SUM_Own(Class) \
   MIRELTA_FLATTEN Double_t Class::UncheckedSum(const hel::Momentum *p) const { return SumOnLanes(p); }

// The processes with a general Higgs-vector vertex: the sum of each vertex is
// a function of its own, flattened apart from the other's (flattened into
// one function with the general one, the Standard Model's sum of nu nubar H H
// took 8 % more instructions).
#define MIRELTA_UNCHECKED_SUM_PerVertex(Class)                                                    \
   template <Bool_t General>                                                                      \
   MIRELTA_FLATTEN Double_t Class::UncheckedSum(const hel::Momentum *p) const                     \
   {                                                                                              \
      return HelicitySum<General>(p);                                                             \
   }                                                                                              \
   template Double_t Class::UncheckedSum<kFALSE>(const hel::Momentum *p) const;                   \
   template Double_t Class::UncheckedSum<kTRUE>(const hel::Momentum *p) const;

#define MIRELTA_UNCHECKED_SUM_None(Class)

#define MIRELTA_UNCHECKED_SUM(Name, Class, NFinal, Sum) MIRELTA_UNCHECKED_SUM_##Sum(Class)
MIRELTA_HAND_WRITTEN_PROCESSES(MIRELTA_UNCHECKED_SUM)

} // namespace lcme
