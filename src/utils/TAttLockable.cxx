/*
 * Registers the lock mixin with ROOT's class system through ClassImp.
 */
#include "utils/TAttLockable.h"

ClassImp(lcme::TAttLockable)
