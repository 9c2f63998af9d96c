// The batch entry of process strings on AVX-512 packs (8 events), compiled for AVX-512 alone.
#include "hellib/HELLanes.h"
#include "LCME/LCMEProcessLanes.h"

MIRELTA_PROCESS_PACKS_ENTRY(avx512, avx512f)
