// The entry point that libFuzzer calls; the build names the target that it feeds.

#include "FuzzEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* pData, size_t uiSize)
{
    TARROW_FUZZ_TARGET({pData, uiSize});
    return 0;
}
