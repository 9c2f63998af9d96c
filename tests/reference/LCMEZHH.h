#ifndef MIRELTA_REFERENCE_LCMEZHH_H
#define MIRELTA_REFERENCE_LCMEZHH_H
// lcme::LCMEZHH with its differential cross section and amplitude evaluated the
// reference way: every wave function a HEL object, built anew for every
// helicity combination, in the order the library evaluated them before its
// plain-value kernels.

#include "LCME/LCMEZHH.h"
#include "reference/ReferenceBase.h"

namespace mirelta_reference {

class LCMEZHH : public lcme::LCMEZHH {
public:
   using lcme::LCMEZHH::LCMEZHH;

private:
   Double_t  DSigmaDX() override;
   Complex_t FullAmplitude() override;
   Complex_t AmpEEtoZHH(const HELFermion &em, const HELFermion &ep, const HELScalar &h1, const HELScalar &h2,
                        const HELVector &zf);
};

} // namespace mirelta_reference

#endif
