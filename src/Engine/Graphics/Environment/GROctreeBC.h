#pragma once

#include "API/APIMaterialAnimTypes.h"
#include "API/APIPackageTypes.h"
#include "API/APIResourceTypes.h"
#include "BaseUtils/Containers/BUCRCTable.h"
#include "BaseUtils/Containers/BUDoubleList.h"
#include "BaseUtils/Containers/BUOwned.h"
#include "BaseUtils/Multithread/BUCriticalSection.h"
#include "Engine/Graphics/Environment/GROctreePieces.h"
#include "Engine/Graphics/GRCubeMapInfos.h"
#include "Engine/Graphics/GRDelayedDeletion.h"

#include <cstdarg>

class ANMaterialAnim;
class GRMaterial;
class GRReflectionPlane;
struct GetObjParams;
struct Text3DInfo;

/// The portable layer of what is drawn of an environment: its pieces, materials and cube maps.
/// Owned by its package, whose loading thread fills it; main thread only after that.
///
/// With a material index out of range, nothing happens and nothing is found.
class GROctreeBC : public GRDelayedDeletion, public GRClipEnv {
public:
    static constexpr u32 kMaxEnvMaps = 16;
    static constexpr u32 kFlag_Registered = 0x2; ///< Its pieces are in the clip tree.

    ~GROctreeBC() override;

    [[nodiscard]] bool IsRegistered() const { return muiFlags & kFlag_Registered; }
    void SetRenderCamMask(u32 uiMask);

    /// Offers its cube maps to the graphics manager.
    void ApplyEnvMap();
    [[nodiscard]] bool HasEnvMaps() const { return muiNbEnvMap > 0; }

    /// The package calls this as it goes; the materials themselves go with the environment.
    void UnloadMaterials_HACK_UNTIL_RZMaterial();

    // This console has nothing to do for these.
    void Update(float, bool) {}
    u32 GetResources(ResourceHandle*, u32, u32*) const { return 0; }

    // Materials

    [[nodiscard]] u32 GetMaterialCount() const { return mppMaterials.GetCount(); }

    /// The one that was loaded at that index, whatever is drawn in its place.
    [[nodiscard]] GRMaterial* GetMaterial(u32 uiMaterial) const;
    [[nodiscard]] OctreeMaterialInfo* GetMaterialInfo(u32 uiMaterial);
    [[nodiscard]] u32 FindMaterialIndexFromCRC(u32 uiCRC) const;

    // Their animations. A material plays one at a time.

    void MaterialAnimPlay(MaterialAnimHandle hAnim, u32 uiFlags, GameObjHandle hNotify,
                          GetObjParams* pNotifyParams);
    void MaterialAnimPause(u32 uiMaterial, bool bPause);
    void MaterialAnimStop(u32 uiMaterial);
    void MaterialAnimSetTime(u32 uiMaterial, float fTime);
    void MaterialAnimSetSpeedScale(u32 uiMaterial, float fScale);
    [[nodiscard]] float MaterialAnimGetSpeedScale(u32 uiMaterial) const;
    [[nodiscard]] float MaterialAnimGetDuration(u32 uiMaterial) const;
    [[nodiscard]] u32 MaterialAnimGetCount(u32 uiMaterial) const;

    /// Does nothing while the package is paused.
    void UpdateEnvMatAnim(float fDeltaT);

    // Their texts, which are on the graphics manager's list while the environment is registered.

    /// Returns the length of the formatted text.
    u32 SetText(u32 uiMaterial, StringHandle hText, va_list args);
    void SetFormatedText(u32 uiMaterial, const char16_t* pText);

    /// Cuts the text to fit. Writes nothing if there is none.
    void GetText(u32 uiMaterial, char16_t* pText, u32 uiCapacity) const;
    [[nodiscard]] Text3DInfo* GetTextInfo(u32 uiMaterial) const;

    void RegisterText3D();
    void UnregisterText3D();

    const u32 muiPackageId;
    const u32 muiCRC;
    u32 muiIdxInPackage = 0xFFFFFFFF;
    u32 muiRenderCamMask = GRClippableRCMask::kDefaultRenderCamMask;
    u32 mHandle = 0xFFFFFFFF;      ///< The graphics manager's, while it is registered.
    u32 muiUniqueIdx = 0xFFFFFFFF; ///< Scratch of whoever holds the unique-index lock; else none.
    u32 muiFlags = 0;
    BUBox mShadowMapBox{};

    BUHeapArray<GROctreePrim> mpPrims;
    BUHeapArray<GROctreeObj> mpObjData;
    BUHeapArray<GROctreeObjInstance> mpInstances;
    BUHeapArray<BUOwned<GRReflectionPlane>> mppReflectionPlane;

protected:
    friend class GROctreeLoader;

    GROctreeBC(u32 uiPackageId, u32 uiCRC);

    BUHeapArray<GRMaterial*> mppMaterials; ///< Null only from where a load failed.
    BUHeapArray<OctreeMaterialInfo> mpMaterialInfo;
    BUDoubleList<ANMaterialAnim> mMatAnimList;

private:
    /// Starts what the material does by itself, and asks for its textures.
    void AdoptMaterial(u32 uiMaterial, GRMaterial* pMaterial);
    void SetEnvMap(u32 uiIndex, u32 uiTypeID, u32 uiTextureCRC, bool bImmediateProcess);

    [[nodiscard]] ANMaterialAnim* GetMaterialAnim(u32 uiMaterial) const;
    void CreateEnvMatAnim(OctreeMaterialInfo& info);
    void DestroyEnvMatAnim(OctreeMaterialInfo& info);
    Text3DInfo* ProvideTextInfo(OctreeMaterialInfo& info);

    BUCRCTable<> mMaterialsCRCTable;
    BUCriticalSection mMatAnimCritical; ///< Guards the links of mMatAnimList.

    u32 muiNbEnvMap = 0;
    GRCubeMapInfos mEnvMapInfosLst[kMaxEnvMaps];
    GROctreeTexture mEnvMapTextures[kMaxEnvMaps];
};
