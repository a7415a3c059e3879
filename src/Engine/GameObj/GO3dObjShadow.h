#pragma once

#include "Engine/Graphics/Clipping/GRClippable.h"
#include "Engine/Graphics/Shadows/GRProjShadowCache.h"
#include "Engine/Graphics/Shadows/GRProjShadowCasterInfos.h"

class GO3dObj;

/// How much of a shadow's rendered texture a camera shows, as it fades between the rendered and
/// the textured shadow over half a second.
struct ShadowLODInfo {
    enum Flags_e : u16 {
        kFlag_On = 0x1,
        kFlag_FadingIn = 0x2,
        kFlag_FadingOut = 0x4,
    };

    static constexpr float kFadeSeconds = 0.5f;

    /// Moves the fade on by one frame; a record not stamped in the previous frame starts over.
    void Update();

    u16 muiFrameCount = 0; ///< The low 16 bits of the engine frame that last stamped it.
    u16 muiFlags = 0;
    float mfTime = 0.0f;
};

/// The projected shadow of a 3D object: its place in the clip tree, where the shadow may fall,
/// its caster record, its cache of the environment under it and its fades. The object owns it
/// while the object casts; main thread only.
class GO3dObjShadow final : public GRClippableBox {
public:
    BU_POOLED(GO3dObjShadow, 8, 16, 16, kMemoryHeap_Main);

    static constexpr u32 kCamSlots = GRCachedProjShadowCasterInfosBC::kCamSlots;

    explicit GO3dObjShadow(GO3dObj* pObj) : mpObj(pObj) {}
    GO3dObjShadow(const GO3dObjShadow&) = delete;
    GO3dObjShadow& operator=(const GO3dObjShadow&) = delete;
    ~GO3dObjShadow() { Unregister(); }

    [[nodiscard]] GO3dObj* Get3dObj() const { return mpObj; }
    [[nodiscard]] GR3dObjShadowCasterInfos& GetShadowCasterInfo() { return mCasterInfos; }
    [[nodiscard]] const GR3dObjShadowCasterInfos& GetShadowCasterInfo() const
    {
        return mCasterInfos;
    }
    [[nodiscard]] GRProjShadowCache* GetShadowCache() { return &mCache; }
    [[nodiscard]] ShadowLODInfo& GetShadowLODInfo(u32 uiSlot) { return mLODInfos[uiSlot]; }

    /// The next object of the shadow group that this one leads or belongs to.
    [[nodiscard]] GO3dObj* GetShadowGroupNext() const { return mpShadowGroupNext; }
    void SetShadowGroupNext(GO3dObj* pObj) { mpShadowGroupNext = pObj; }

    void RegisterToClippingMgr(bool bRegister);

    /// Around the object and as far as its shadow may reach along the last direction cast.
    void UpdateBoundingVolume();

    BUVector3 mvDirection{0.0f, -1.0f, 0.0f}; ///< Of the last projection, for the volume.

private:
    GO3dObj* mpObj;
    GO3dObj* mpShadowGroupNext = nullptr;
    GRProjShadowCache mCache;
    GR3dObjShadowCasterInfos mCasterInfos;
    ShadowLODInfo mLODInfos[kCamSlots];
};
