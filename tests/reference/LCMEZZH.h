#ifndef MIRELTA_REFERENCE_LCMEZZH_H
#define MIRELTA_REFERENCE_LCMEZZH_H
// lcme::LCMEZZH with its differential cross section and amplitude evaluated the
// reference way: every wave function a HEL object, built anew for every
// helicity combination, in the order the library evaluated them before its
// plain-value kernels.

#include "LCME/LCMEZZH.h"
#include "reference/ReferenceBase.h"

namespace mirelta_reference {

class LCMEZZH : public lcme::LCMEZZH {
public:
   using lcme::LCMEZZH::LCMEZZH;

private:
   Double_t  DSigmaDX() override;
   Complex_t FullAmplitude() override;
   Complex_t AmpEEtoZZH(const HELFermion &em, const HELFermion &ep, const HELVector &z1, const HELVector &z2,
                        const HELScalar &hs);
};

} // namespace mirelta_reference

#endif
