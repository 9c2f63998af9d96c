// The batch entry of process strings on AVX2 packs (4 events), compiled for AVX2 alone.
#include "hellib/HELLanes.h"
#include "LCME/LCMEProcessLanes.h"

MIRELTA_PROCESS_PACKS_ENTRY(avx2, avx2)
