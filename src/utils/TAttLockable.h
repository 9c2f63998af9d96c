#ifndef MIRELTA_TATTLOCKABLE_H
#define MIRELTA_TATTLOCKABLE_H
//*************************************************************************
//* TAttLockable
//*   A lock flag that can be mixed into any class. The flag means only
//*   what its readers make of it: the decay-mode picker skips locked
//*   modes, and the matrix elements lock every decay channel of a boson
//*   except the one the caller chose. Locking never prevents changes to
//*   the object itself.
//*************************************************************************

#include "Rtypes.h"

namespace lcme {

class TAttLockable {
public:
   TAttLockable() : fStatus(kFALSE) {}
   TAttLockable(const TAttLockable &) = default;
   TAttLockable &operator=(const TAttLockable &) = default;
   virtual ~TAttLockable() {}

   virtual Bool_t IsLocked() const { return fStatus; }
   virtual void   Lock()           { fStatus = kTRUE; }
   virtual void   Unlock()         { fStatus = kFALSE; }

private:
   Bool_t fStatus; // true when locked

   ClassDef(TAttLockable, 1) // Base class for lockable objects
};

} // namespace lcme

#endif
