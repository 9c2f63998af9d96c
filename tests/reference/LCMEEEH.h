#ifndef MIRELTA_REFERENCE_LCMEEEH_H
#define MIRELTA_REFERENCE_LCMEEEH_H
// lcme::LCMEEEH with its differential cross section and amplitude evaluated the
// reference way: every wave function a HEL object, built anew for every
// helicity combination, in the order the library evaluated them before its
// plain-value kernels.

#include "LCME/LCMEEEH.h"
#include "reference/ReferenceBase.h"

namespace mirelta_reference {

class LCMEEEH : public lcme::LCMEEEH {
public:
   using lcme::LCMEEEH::LCMEEEH;

private:
   Double_t  DSigmaDX() override;
   Complex_t FullAmplitude() override;
   Complex_t AmpEEtoEEH(const HELFermion &em, const HELFermion &ep, const HELFermion &e, const HELFermion &eb,
                        const HELScalar &hs);
};

} // namespace mirelta_reference

#endif
