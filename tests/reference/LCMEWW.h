#ifndef MIRELTA_REFERENCE_LCMEWW_H
#define MIRELTA_REFERENCE_LCMEWW_H
// lcme::LCMEWW with its differential cross section and amplitude evaluated the
// reference way: every wave function a HEL object, built anew for every
// helicity combination, in the order the library evaluated them before its
// plain-value kernels.

#include "LCME/LCMEWW.h"
#include "reference/ReferenceBase.h"

namespace mirelta_reference {

class LCMEWW : public lcme::LCMEWW {
public:
   using lcme::LCMEWW::LCMEWW;

private:
   Double_t  DSigmaDX() override;
   Complex_t FullAmplitude() override;
   Complex_t AmpEEtoWW(const HELFermion &em, const HELFermion &ep, const HELVector &wm, const HELVector &wp);
};

} // namespace mirelta_reference

#endif
