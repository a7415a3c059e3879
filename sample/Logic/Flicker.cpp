#include "API/API3dObj.h"
#include "API/APIGameObj.h"
#include "API/APILight.h"
#include "API/APIResource.h"
#include "API/APIScript.h"
#include "BaseUtils/BUCRC.h"
#include "Logic/LogicClass.h"

#include <algorithm>
#include <cstring>

namespace {

/// A flame in the lantern: its light, and the lantern's halo, take each frame the brightness that
/// the script "FlameScript" on the disc returns, so that the flicker can be changed without
/// rebuilding the logic.
class Flicker final : public BaseObject {
public:
    explicit Flicker(const BaseArgs*) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Burning, StateFn(&Flicker::Burn), StateFn(&Flicker::Light));
        SetNextState(kState_Burning);
    }

    ~Flicker() override
    {
        if (mhSource != kResourceHandleInvalid)
            gpAPIResource->UnloadDiscardableData(mhSource);
        if (mpEnv)
            gpAPIScript->DestroyScriptEnvironment(mpEnv);
    }

private:
    enum States_e : u32 { kState_Burning, kState_Count };

    static constexpr u32 kRoom = 2048; ///< For the source, and for the code it becomes.
    static constexpr BUVector3 kFlameColor = {1.0f, 0.75f, 0.3f};

    void Light(u32)
    {
        mhLantern = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, "Lantern"_crc);
        mfIntensity = gpAPILight->GetIntensity(kGameObjHandleCurrent, nullptr);
        // The script's text is not kept in memory with the package: it is asked for here.
        mhSource =
            gpAPIResource->GetResourceHandleByCRC(kCMResourceType_BinaryData, "FlameScript"_crc);
        if (!gpAPIResource->LoadDiscardableData(mhSource, kResDiscardablePriority_High))
            mhSource = kResourceHandleInvalid; // There is none to read: the flame stays steady.
    }

    /// Once the script's text has come, copies it where it may be compiled, and lets the text go.
    bool ReadScript()
    {
        if (!gpAPIResource->IsLoaded(mhSource, false))
            return false;
        u32 uiSize = 0;
        const void* pSource = gpAPIResource->GetBinaryData(mhSource, &uiSize);
        if (pSource && uiSize <= kRoom) {
            mScript.header = {
                .uiType = kScriptType_Source, .uiDataSize = uiSize, .uiBufferSize = kRoom};
            std::memcpy(mScript.bytes, pSource, uiSize);
            mpEnv = gpAPIScript->CreateScriptEnvironment(kScriptLibraryFlag_None);
        }
        gpAPIResource->UnloadDiscardableData(mhSource);
        mhSource = kResourceHandleInvalid;
        return mpEnv != nullptr;
    }

    void Burn(float)
    {
        if (!mpEnv && (mhSource == kResourceHandleInvalid || !ReadScript()))
            return;
        ScriptReturnValue brightness{};
        if (gpAPIScript->RunScript(mpEnv, &mScript.header, &brightness, 1, "flame") != 1)
            return;
        const float fBrightness = std::clamp(brightness.f, 0.0f, 1.5f);
        gpAPILight->SetIntensity(kGameObjHandleCurrent, nullptr, mfIntensity * fBrightness);
        const HaloParams halo = {.bCastHalo = true,
                                 .vHaloColor =
                                     Clamped(kFlameColor * fBrightness, kvZero, BUVector3(1.0f))};
        gpAPI3dObj->SetHaloParams(mhLantern, nullptr, halo);
    }

    struct {
        Script header;
        char bytes[kRoom];
    } mScript{};
    void* mpEnv = nullptr;
    ResourceHandle mhSource = kResourceHandleInvalid;
    GameObjHandle mhLantern = kGameObjHandleInvalid;
    float mfIntensity = 1.0f;
};

} // namespace

LOGIC_CLASS(Flicker);
