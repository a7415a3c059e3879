#pragma once

#include "Platform/Types.h"

#include <span>

class GRCamera;

/// What an entry's `pData` is, and what its user data holds.
enum eTransType : u32 {
    eTransType_OctreeEnv,      ///< A GROctreePrim.
    eTransType_OctreeInstance, ///< A GROctreeObjInstance; the level of detail.
    eTransType_3dObject,       ///< A GO3dObj; the level of detail, then the outline's opacity.
    eTransType_Particles,      ///< A GOEmitter; its distance.
    eTransType_MotionTrails,   ///< A GRMotionTrail; its distance.
    eTransType_Count,
};

struct TransSortEntry {
    eTransType uiType;
    void* pData;
    float fZ; ///< GRCameraBC::GetViewDepth of its centre.
    float fOpacityFactor;
    u32 uiUserData; ///< Opacities and distances are the bits of a float.
    u32 uiUserData2;
};

/// Collects the translucent things that one camera sees, and draws them from far to near. It lives
/// in the main thread's work buffer between Begin and End.
class GRTransparencyList {
public:
    void Begin(u32 uiMaxNbEntries);
    void End();

    /// A full list drops the entry.
    void Add(const TransSortEntry& entry);

    /// Points at the entries from far to near; those of equal depth in the order they were added.
    void Sort(std::span<TransSortEntry*> out) const;

    void Render(GRCamera* pCam) const;

    TransSortEntry* mpSortEntries = nullptr;
    u32 muiMaxNbEntries = 0;
    u32 muiNbEntries = 0;
    u32 muiNbEntriesType[eTransType_Count] = {}; ///< Each type's share that is left; not enforced.

private:
    // Each draws the run of entries of its type at the cursor, and moves the cursor past it.
    static void RenderOctreeEnv(TransSortEntry**& ppCursor, GRCamera* pCam);
    static void RenderOctreeInstance(TransSortEntry**& ppCursor, GRCamera* pCam);
    static void Render3dObject(TransSortEntry**& ppCursor, GRCamera* pCam);
    static void RenderParticles(TransSortEntry**& ppCursor, GRCamera* pCam);
    static void RenderMotionTrails(TransSortEntry**& ppCursor, GRCamera* pCam);
};
