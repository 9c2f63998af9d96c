// Links the installed library and evaluates e+e- -> ZH once.
#include <iostream>

#include "LCME/LCMEZH.h"

int main()
{
   lcme::LCMEZH zh("zh", "ZH", 125., -0.8, 0.3);
   zh.SetZDecayMode(5);
   // The mass-squared arguments fix the daughters: index 0 is the Z, index 1 the Higgs.
   GENPhase2 zhDecay(ANL4DVector(500., 0., 0., 0.), 91.188 * 91.188, 125. * 125., GENFrame(), 0.3, 0.5, 1);
   GENPhase2 mumu(zhDecay.GetFourMomentum(0), 0.10566 * 0.10566, 0.10566 * 0.10566, zhDecay.GetFrame(1), -0.2, 1., 1);
   TLorentzVector p[3] = {mumu.GetFourMomentum(0), mumu.GetFourMomentum(1), zhDecay.GetFourMomentum(1)};
   zh.SetMomentumFinal(p);
   double value = zh.GetMatrixElement2();
   std::cout << "downstream ZH " << value << std::endl;
   // Exit code 0 requires a strictly positive value; zero, negative and NaN results all return 1.
   return value > 0. ? 0 : 1;
}
