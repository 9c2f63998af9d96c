// The batch entries on AVX2 packs (4 events), compiled for AVX2 alone.
#include "LCME/LCMEBatchLanes.h"

MIRELTA_BATCH_ENTRIES(avx2, avx2)
