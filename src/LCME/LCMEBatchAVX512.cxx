// The batch entries on AVX-512 packs (8 events), compiled for AVX-512F alone.
#include "LCME/LCMEBatchLanes.h"

MIRELTA_BATCH_ENTRIES(avx512, avx512f)
