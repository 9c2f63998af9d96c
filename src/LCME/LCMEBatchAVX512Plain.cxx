// The batch entries on AVX-512 packs with plain complex products, each pack
// redone by the recovering entry of LCMEBatchAVX512.cxx where it must be.
#define MIRELTA_PLAIN_PACK_PRODUCTS
#include "LCME/LCMEBatchLanes.h"

#define MIRELTA_BATCH_ARCH avx512f
MIRELTA_BATCH_PLAIN_ENTRIES(avx512)
