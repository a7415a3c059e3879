#include "API/APICamera.h"
#include "API/APIParamBlock.h"
#include "API/APIResource.h"
#include "BaseUtils/BUCRC.h"
#include "BaseUtils/Math/BURect.h"
#include "Logic/LogicClass.h"

namespace {

/// A camera that films for a screen: from where the package puts it, it draws what it sees into
/// the texture that its argument names on every frame, in a corner of the frame that the main view
/// then covers. Its argument: the texture's name CRC.
class Monitor final : public BaseObject {
public:
    explicit Monitor(const BaseArgs* pArgs) : BaseObject(kState_Count)
    {
        muiTexture = ReadParams(pArgs, "Feed"_crc).U32();
        SetStateFn(kState_Filming, nullptr, StateFn(&Monitor::Film));
        SetNextState(kState_Filming);
    }

private:
    enum States_e : u32 { kState_Filming, kState_Count };

    void Film(u32)
    {
        const ResourceHandle hTexture =
            gpAPIResource->GetResourceHandleByCRC(kCMResourceType_Texture, muiTexture);
        if (hTexture == kResourceHandleInvalid)
            return;
        // The corner must be as large as the texture: a quarter of the screen each way.
        const BURect corner(0.0f, 0.0f, 0.25f, 0.25f);
        gpAPICamera->SetRenderToTextureCamera(kGameObjHandleCurrent, nullptr, hTexture, &corner);
    }

    u32 muiTexture = 0;
};

} // namespace

LOGIC_CLASS(Monitor);
