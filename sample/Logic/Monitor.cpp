#include "API/APICamera.h"
#include "API/APIGameObj.h"
#include "API/APIParamBlock.h"
#include "API/APIResource.h"
#include "BaseUtils/BUCRC.h"
#include "BaseUtils/Math/BURect.h"
#include "Logic/LogicClass.h"

namespace {

/// A camera that films for a screen: it stands where its arguments put it, and draws what it sees
/// into their texture on every frame, in a corner of the frame that the main view then covers. Its
/// arguments: the eye, the point it looks at, and the texture's name CRC.
class Monitor final : public BaseObject {
public:
    explicit Monitor(const BaseArgs* pArgs) : BaseObject(kState_Count)
    {
        BUByteReader view = ReadParams(pArgs, "Feed"_crc);
        for (BUVector3* pv : {&mvEye, &mvAt}) {
            pv->x = view.F32();
            pv->y = view.F32();
            pv->z = view.F32();
        }
        muiTexture = view.U32();
        SetStateFn(kState_Filming, nullptr, StateFn(&Monitor::Film));
        SetNextState(kState_Filming);
    }

private:
    enum States_e : u32 { kState_Filming, kState_Count };

    void Film(u32)
    {
        const BUVector3 vAt = mvAt - mvEye;
        gpAPIGameObj->SetPosAt(kGameObjHandleCurrent, nullptr, &kvAxisY, &vAt, &mvEye);
        const ResourceHandle hTexture =
            gpAPIResource->GetResourceHandleByCRC(kCMResourceType_Texture, muiTexture);
        if (hTexture == kResourceHandleInvalid)
            return;
        // The corner must be as large as the texture: a quarter of the screen each way.
        const BURect corner(0.0f, 0.0f, 0.25f, 0.25f);
        gpAPICamera->SetRenderToTextureCamera(kGameObjHandleCurrent, nullptr, hTexture, &corner);
    }

    BUVector3 mvEye{}, mvAt{};
    u32 muiTexture = 0;
};

} // namespace

LOGIC_CLASS(Monitor);
