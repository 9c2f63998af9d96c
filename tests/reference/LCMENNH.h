#ifndef MIRELTA_REFERENCE_LCMENNH_H
#define MIRELTA_REFERENCE_LCMENNH_H
// lcme::LCMENNH with its differential cross section and amplitude evaluated the
// reference way: every wave function a HEL object, built anew for every
// helicity combination, in the order the library evaluated them before its
// plain-value kernels.

#include "LCME/LCMENNH.h"
#include "reference/ReferenceBase.h"

namespace mirelta_reference {

class LCMENNH : public lcme::LCMENNH {
public:
   using lcme::LCMENNH::LCMENNH;

private:
   Double_t  DSigmaDX() override;
   Complex_t FullAmplitude() override;
   Complex_t AmpEEtoNNH(const HELFermion &em, const HELFermion &ep, const HELFermion &ne, const HELFermion &neb,
                        const HELScalar &hs);
};

} // namespace mirelta_reference

#endif
