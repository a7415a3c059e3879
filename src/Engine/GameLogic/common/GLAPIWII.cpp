/*
 * Passes the logic's console requests on to the engine manager: power and reset permission, the
 * home menu, and quitting to another program or the data manager. It also chooses the heap
 * recorded on a binary data resource.
 */
#include "Engine/GameLogic/common/GLAPIWII.h"

#include "Engine/GEEngineMgr.h"
#include "Engine/Resources/RZBinaryData.h"
#include "Engine/Resources/RZResourceMgr.h"

GL_DEFINE_API(APIWII);

void GLAPIWII::AllowPowerAndReset(bool bAllow)
{
    gpEngineMgrPtr->mbPowerAndResetAllowedByGL = bAllow;
}

void GLAPIWII::SetBinaryDataLocation(ResourceHandle hData, bool bInCustomHeap)
{
    // A handle that gives no binary data is ignored.
    if (auto* pData = RZFromHandle<RZBinaryData>(hData))
        pData->mHeap = bInCustomHeap ? kMemoryHeap_Custom : kMemoryHeap_All;
}

bool GLAPIWII::QuitAndLaunchEx(const char* pszProgram, u32 uiCount,
                               const char* const* ppszArguments)
{
    return gpEngineMgrPtr->QuitAndLaunchEx(pszProgram, uiCount, ppszArguments);
}

void GLAPIWII::QuitAndShowDataManager()
{
    GEEngineMgr::QuitAndShowDataManager();
}

void GLAPIWII::InitHomeMenu(WIIHomeMenuFilesID& files)
{
    gpEngineMgrPtr->mHomeMenu.Init(files);
}

void GLAPIWII::AllowHomeMenu(bool bAllow)
{
    gpEngineMgrPtr->mHomeMenu.mbAllowed = bAllow;
}
