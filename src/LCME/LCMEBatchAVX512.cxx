// The batch entries on AVX-512 packs (8 events), compiled for AVX-512F alone.
#include "LCME/LCMEBatchLanes.h"

#define MIRELTA_BATCH_ARCH avx512f
MIRELTA_BATCH_ENTRIES(avx512)
