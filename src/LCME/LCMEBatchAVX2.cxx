// The batch entries on AVX2 packs (4 events), compiled for AVX2 alone.
#include "LCME/LCMEBatchLanes.h"

#define MIRELTA_BATCH_ARCH avx2
MIRELTA_BATCH_ENTRIES(avx2)
