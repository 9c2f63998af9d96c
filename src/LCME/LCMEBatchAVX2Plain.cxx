// The batch entries on AVX2 packs with plain complex products, each pack
// redone by the recovering entry of LCMEBatchAVX2.cxx where it must be.
#define MIRELTA_PLAIN_PACK_PRODUCTS
#include "LCME/LCMEBatchLanes.h"

#define MIRELTA_BATCH_ARCH avx2
MIRELTA_BATCH_PLAIN_ENTRIES(avx2)
