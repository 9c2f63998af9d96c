#ifndef MIRELTA_REFERENCE_LCMEZZZ_H
#define MIRELTA_REFERENCE_LCMEZZZ_H
// lcme::LCMEZZZ with its differential cross section and amplitude evaluated the
// reference way: every wave function a HEL object, built anew for every
// helicity combination, in the order the library evaluated them before its
// plain-value kernels.

#include "LCME/LCMEZZZ.h"
#include "reference/ReferenceBase.h"

namespace mirelta_reference {

class LCMEZZZ : public lcme::LCMEZZZ {
public:
   using lcme::LCMEZZZ::LCMEZZZ;

private:
   Double_t  DSigmaDX() override;
   Complex_t FullAmplitude() override;
   Complex_t AmpEEtoZZZ(const HELFermion &em, const HELFermion &ep, const HELVector &z1, const HELVector &z2,
                        const HELVector &zf);
};

} // namespace mirelta_reference

#endif
