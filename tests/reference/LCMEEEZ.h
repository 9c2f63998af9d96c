#ifndef MIRELTA_REFERENCE_LCMEEEZ_H
#define MIRELTA_REFERENCE_LCMEEEZ_H
// lcme::LCMEEEZ with its differential cross section and amplitude evaluated the
// reference way: every wave function a HEL object, built anew for every
// helicity combination, in the order the library evaluated them before its
// plain-value kernels.

#include "LCME/LCMEEEZ.h"
#include "reference/ReferenceBase.h"

namespace mirelta_reference {

class LCMEEEZ : public lcme::LCMEEEZ {
public:
   using lcme::LCMEEEZ::LCMEEEZ;

private:
   Double_t  DSigmaDX() override;
   Complex_t FullAmplitude() override;
   Complex_t AmpEEtoEEZ(const HELFermion &em, const HELFermion &ep, const HELFermion &e, const HELFermion &eb,
                        const HELVector &zf);
};

} // namespace mirelta_reference

#endif
