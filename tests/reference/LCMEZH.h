#ifndef MIRELTA_REFERENCE_LCMEZH_H
#define MIRELTA_REFERENCE_LCMEZH_H
// lcme::LCMEZH with its differential cross section and amplitude evaluated the
// reference way: every wave function a HEL object, built anew for every
// helicity combination, in the order the library evaluated them before its
// plain-value kernels.

#include "LCME/LCMEZH.h"
#include "reference/ReferenceBase.h"

namespace mirelta_reference {

class LCMEZH : public lcme::LCMEZH {
public:
   using lcme::LCMEZH::LCMEZH;

private:
   Double_t  DSigmaDX() override;
   Complex_t FullAmplitude() override;
   Complex_t AmpEEtoZH(const HELFermion &em, const HELFermion &ep, const HELScalar &h, const HELVector &zf);
};

} // namespace mirelta_reference

#endif
