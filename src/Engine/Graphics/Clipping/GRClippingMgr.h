#pragma once

#include "API/APIGraphicsTypes.h"
#include "Engine/Graphics/Clipping/GRClipCam.h"
#include "Engine/Graphics/Clipping/GRClipEntryArray.h"
#include "Engine/Graphics/Clipping/GRClipTree.h"

class GROctree;

/// The environment pieces that a query found. The lists lie in the caller's buffer.
struct GRClipRaycastResults {
    std::span<GRClippableEnv*> meshes;
    std::span<GRClippableEnv*> instances;
};
using GRClipShadowResults = GRClipRaycastResults;

/// Decides what each camera sees. Owned by the graphics manager. The pass and its results belong to
/// the main thread; any thread may register, move and query things, as one lock guards them all.
class GRClippingMgrBC {
public:
    static constexpr u32 kMaxClipCams = 16;

    GRClippingMgrBC();
    ~GRClippingMgrBC();

    void Init() { mClipTree.Init(); }

    /// 0 if there are too many.
    [[nodiscard]] ClipCamHandle AllocClipCam();
    void FreeClipCam(ClipCamHandle hCam);
    [[nodiscard]] GRClipCam* GetClipCam(ClipCamHandle hCam) const
    {
        return mClipCamHandles.GetObj(hCam);
    }

    /// What a camera saw in the last pass; nothing for a stale handle. Whatever has been
    /// unregistered since is still listed.
    [[nodiscard]] std::span<GRObjClipResult> GetVisibleClippableObjs(GRClipObjType_e eType,
                                                                     ClipCamHandle hCam) const;
    [[nodiscard]] std::span<GRClippableEnv*> GetVisibleEnvMeshes(ClipCamHandle hCam) const;
    [[nodiscard]] std::span<GRClippableEnv*> GetVisibleEnvInstances(ClipCamHandle hCam) const;

    /// 0 if there are too many.
    [[nodiscard]] ClippableSphereHandle RegisterSimpleSphere(const BUVector3& vCentre,
                                                             float fRadius);
    void UnregisterSimpleSphere(ClippableSphereHandle hSphere);
    [[nodiscard]] GRClippableSimpleSphere* GetSimpleSphere(ClippableSphereHandle hSphere) const
    {
        return mSimpleSphereHandles.GetObj(hSphere);
    }

    /// Each does nothing if there is nothing to do.
    void RegisterOccluder(GROcclusionPrim* pPrim, u32 uiRenderCamMask);
    void UnregisterOccluder(GROcclusionPrim* pPrim);

    /// These enter all pieces of an environment in the tree, and take them out.
    void RegisterEnvMap(GROctree* pOctree);
    void UnregisterEnvMap(GROctree* pOctree);

    /// The pieces that up to 12 outward planes do not exclude, whatever their masks, as of the last
    /// pass. A list that would fill or overrun what is left of the buffer comes back empty.
    [[nodiscard]] GRClipRaycastResults ClipForRaycast(std::span<GRClippableEnv*> buffer,
                                                      std::span<const BUPlane> planes);
    [[nodiscard]] GRClipShadowResults ClipForProjectedShadows(std::span<GRClippableEnv*> buffer,
                                                              std::span<const BUPlane> planes);

    template <class Entry>
    [[nodiscard]] GRClipEntryArray<Entry>& GetEntryArray()
    {
        return mEntryArrays;
    }

    GRClipTree mClipTree;
    BUCriticalSection mClipTreeCritical;

protected:
    void ManageEntryArrays();
    void SortCameras();
    void ClipCamera(GRClipCam& camera);

    BUInlineArray<GRClipCam*, kMaxClipCams> mpClipCamsArray; ///< Null where one has been freed.

private:
    struct EntryArrays : GRClipEntryArray<GRClipEntrySphere>,
                         GRClipEntryArray<GRClipEntrySphereObj>,
                         GRClipEntryArray<GRClipEntrySimpleSphere>,
                         GRClipEntryArray<GRClipEntryBox>,
                         GRClipEntryArray<GRClipEntryBoxObj>,
                         GRClipEntryArray<GRClipEntryBoxEnv> {};

    GRClipRaycastResults FindEnvPieces(std::span<GRClippableEnv*> buffer,
                                       std::span<const BUPlane> planes, u32 uiMaxMeshes);

    BUHandle<GRClipCam, kMaxClipCams> mClipCamHandles;
    BUHandle<GRClippableSimpleSphere, 1024> mSimpleSphereHandles;
    EntryArrays mEntryArrays;
    GRClipOccluderList mOccluderList;
};

class GRClippingMgrImp : public GRClippingMgrBC {
public:
    /// The visibility pass: once a frame, after the clip cameras have been filled in.
    void Clip();
};

class GRClippingMgr : public GRClippingMgrImp {
public:
    GRClippingMgr();
    ~GRClippingMgr();
};

/// The graphics manager's, for code that needs nothing else of that.
inline GRClippingMgr* gpClippingMgrPtr = nullptr;
