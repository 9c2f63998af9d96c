#ifndef MIRELTA_REFERENCE_PROCESSES_H
#define MIRELTA_REFERENCE_PROCESSES_H
// The reference evaluation of a process, set up like the calculator's
// default of that process (same channels, Higgs mass and polarisations), so
// that the same events go into both.

#include <memory>
#include <string>

#include "LCME/LCMEBase.h"

namespace mirelta_reference {

std::unique_ptr<lcme::LCMEBase> MakeReference(const std::string &process, double polE = -0.8, double polP = 0.3);

} // namespace mirelta_reference

#endif
