#ifndef MIRELTA_REFERENCE_LCMEZZ_H
#define MIRELTA_REFERENCE_LCMEZZ_H
// lcme::LCMEZZ with its differential cross section and amplitude evaluated the
// reference way: every wave function a HEL object, built anew for every
// helicity combination, in the order the library evaluated them before its
// plain-value kernels.

#include "LCME/LCMEZZ.h"
#include "reference/ReferenceBase.h"

namespace mirelta_reference {

class LCMEZZ : public lcme::LCMEZZ {
public:
   using lcme::LCMEZZ::LCMEZZ;

private:
   Double_t  DSigmaDX() override;
   Complex_t FullAmplitude() override;
   Complex_t AmpEEtoZZ(const HELFermion &em, const HELFermion &ep, const HELVector &z1, const HELVector &z2);
};

} // namespace mirelta_reference

#endif
