/*
 * Fills memory, ignoring a null destination, and hands out numbers from the shared generator.
 */
#include "Engine/GameLogic/common/GLAPIUtil.h"

#include "BaseUtils/Noise/BURand.h"

#include <cstring>

GL_DEFINE_API(APIUtil);

void GLAPIUtil::MemSet(void* pDest, u8 uiValue, u32 uiSize)
{
    if (pDest)
        std::memset(pDest, uiValue, uiSize);
}

s32 GLAPIUtil::Rand()
{
    return BUSharedRand();
}
