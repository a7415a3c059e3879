#pragma once

#include "Engine/Graphics/wii/GRGraphicsMgr_wii.h"

class GOZone;

/// Owns the renderer and draws the frame. Owned by the engine root; main thread only.
class GRGraphicsMgr final : public GRGraphicsMgrImp {
public:
    bool Init();

    /// Moves what the renderer animates by itself.
    void Update(float fDeltaT);

    /// Shows the last frame, and draws the next.
    void Render();

    /// Blanks the screen for good.
    void StopRendering();

    void Register(GROctree* pOctree);

    /// Ignores an environment that is not registered.
    void Unregister(GROctree* pOctree);

    /// Gives the environments' triangles that touch a box between two points and face the first,
    /// uncut, with the box's cross-section as their texture. Only materials that have one of the
    /// flags count. False if there are none.
    ///
    /// The caller deletes the array or, if it asked for the work buffer, always gives that
    /// GetProjectionBufferSize bytes back.
    bool ProjectInOctrees(const BUVector3& vFrom, const BUVector3& vTo, const BUVector3& vUp,
                          float fRadius, u32& uiVertexCount, GRVertex*& pDecalVertex,
                          u32 uiMaxTriangles, u32 uiFlagToCheck, bool bUseWorkBuffer);

    static constexpr u32 GetProjectionBufferSize(u32 uiMaxTriangles)
    {
        return static_cast<u16>(3 * uiMaxTriangles) * sizeof(GRVertex);
    }

    /// A dome is drawn behind everything, after those of lower or equal priority. One that is there
    /// already is moved; one too many is ignored.
    void AddDome(GameObjHandle hObj, u32 uiPriority);
    void RemoveDomeWithHandle(GameObjHandle hObj);

    /// Such an object is drawn before all others, in view or not. One too many is ignored.
    void AddRenderFirstObj(GameObjHandle hObj);
    void RemoveRenderFirstObj(GameObjHandle hObj);

    /// False if all slots are taken.
    bool RegisterCubeMapZones(GOZone* pZone);
    void UnregisterCubeMapZones(GOZone* pZone);

    GOZone* mLstZoneCubeMap[16] = {};

private:
    void RemoveDome(u32 uiIndex);
};

inline GRGraphicsMgr* gpGraphicsMgrPtr = nullptr;
