// The batch entry of process strings on AVX-512 packs with plain complex
// products, each group of packs redone by the recovering entry of
// LCMEProcessAVX512.cxx where it must be.
#define MIRELTA_PLAIN_PACK_PRODUCTS
#include "hellib/HELLanes.h"
#include "LCME/LCMEProcessLanes.h"

MIRELTA_PROCESS_PLAIN_PACKS_ENTRY(avx512, avx512f)
