#ifndef MIRELTA_REFERENCE_LCMENNHH_H
#define MIRELTA_REFERENCE_LCMENNHH_H
// lcme::LCMENNHH with its differential cross section and amplitude evaluated the
// reference way: every wave function a HEL object, built anew for every
// helicity combination, in the order the library evaluated them before its
// plain-value kernels.

#include "LCME/LCMENNHH.h"
#include "reference/ReferenceBase.h"

namespace mirelta_reference {

class LCMENNHH : public lcme::LCMENNHH {
public:
   using lcme::LCMENNHH::LCMENNHH;

private:
   Double_t  DSigmaDX() override;
   Complex_t FullAmplitude() override;
   Complex_t AmpEEtoNNHH(const HELFermion &em, const HELFermion &ep, const HELFermion &ne, const HELFermion &neb,
                         const HELScalar &h1, const HELScalar &h2);
};

} // namespace mirelta_reference

#endif
