#include "anlib/ANL4DVector.h"

#include "TBuffer.h"
#include "TClass.h"

ClassImp(ANL4DVector)

// Written as the class version, then the TLorentzVector part, then the
// lock flag: the same layout that member-wise streaming of the two bases
// gives, so that readers which follow the streamer info see it too.
void ANL4DVector::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      UInt_t start, count;
      b.ReadVersion(&start, &count, ANL4DVector::IsA());
      TLorentzVector::Streamer(b);
      lcme::TAttLockable::Streamer(b);
      b.CheckByteCount(start, count, ANL4DVector::IsA());
   } else {
      b.TagStreamerInfo(ANL4DVector::IsA()->GetStreamerInfo());
      UInt_t count = b.WriteVersion(ANL4DVector::IsA(), kTRUE);
      TLorentzVector::Streamer(b);
      lcme::TAttLockable::Streamer(b);
      b.SetByteCount(count, kTRUE);
   }
}
