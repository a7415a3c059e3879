#include "API/APIDebug.h"
#include "API/APIEngine.h"
#include "API/APIMessages.h"
#include "API/APIPackage.h"
#include "API/APIParamBlock.h"
#include "BaseUtils/BUCRC.h"
#include "Logic/LogicClass.h"

#include <cstdio>

namespace {

/// Loads the scene that "-Scene NAME" asks for, or else the first. Its arguments list the scenes: a
/// count, then for each the CRC of its name and the ID of its package.
class Director final : public BaseObject {
public:
    explicit Director(const BaseArgs* pArgs) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Loading, StateFn(&Director::WatchLoad), StateFn(&Director::StartLoad));
        ChooseScene(ReadParams(pArgs, "Scenes"_crc));
        SetNextState(kState_Loading);
    }

    u32 HandleMessage(u32 uiMessage, void* pData) override
    {
        if (uiMessage != kMessage_PackageActivated || *static_cast<u32*>(pData) != muiPackageID)
            return 0;
        SetNextState(kState_Playing);
        return 1;
    }

private:
    enum States_e : u32 { kState_Loading, kState_Playing, kState_Count };

    void ChooseScene(BUByteReader scenes)
    {
        const bool bAsked = gpAPIDebug->GetCmdLineStrOption("Scene", mszScene);
        for (u32 uiLeft = scenes.U32(); uiLeft > 0 && scenes.Ok(); --uiLeft) {
            const u32 uiNameCRC = scenes.U32();
            const u32 uiPackageID = scenes.U32();
            if (!bAsked || uiNameCRC == BUCRCGenerate(mszScene)) {
                muiPackageID = uiPackageID;
                return;
            }
        }
    }

    void StartLoad(u32)
    {
        if (muiPackageID == kPackageID_Invalid) {
            std::fprintf(stderr, "The sample has no scene \"%s\".\n", mszScene);
            return gpAPIEngine->Quit();
        }
        gpAPIPackage->Load(muiPackageID, kPKLoadFlag_Activate, kLoadingPriority_Urgent);
    }

    void WatchLoad(float)
    {
        if (gpAPIPackage->HasLoadFailed(muiPackageID))
            gpAPIEngine->Quit();
    }

    char mszScene[kCmdLineTextSize] = {};
    u32 muiPackageID = kPackageID_Invalid;
};

} // namespace

LOGIC_CLASS(Director);
