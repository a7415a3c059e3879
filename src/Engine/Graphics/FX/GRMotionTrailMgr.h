#pragma once

#include "API/APIResourceTypes.h"
#include "BaseUtils/Multithread/BUCriticalSection.h"

#include <span>

struct BUVector3;
class GO3dObjBC;
class GRCamera;
class GRMotionTrail;
class GRTransparencyList;
struct GRMotionTrailLoadInfo;

/// Where a 3D object keeps the number of its slot in the motion-trail manager.
inline constexpr u32 k3dObjComponent_MotionTrails = 2;

/// Keeps every motion trail: those of 3D objects, by a slot for each object, and those that the
/// logic draws point by point. Embedded in the graphics manager; main thread. Sampling and the
/// switches of object trails take the manager's lock.
class GRMotionTrailMgr {
public:
    static constexpr u32 kMaxSlots = 2048;
    static constexpr u32 kMaxGLTrails = 256;
    static constexpr int kNoSlot = -1;
    static constexpr u32 kNoTrail = 0xFFFFFFFF;
    static constexpr u32 kAllTrails = 0xFFFFFFFF;

    GRMotionTrailMgr() = default;
    GRMotionTrailMgr(const GRMotionTrailMgr&) = delete;
    GRMotionTrailMgr& operator=(const GRMotionTrailMgr&) = delete;
    ~GRMotionTrailMgr();

    // Slots of 3D objects. A slot is a number; kNoSlot is none.

    /// kNoSlot when all are taken.
    [[nodiscard]] int Add3dObjHandle(GO3dObjBC* pOwner);
    void Remove3dObjHandle(int iSlot);

    /// Replaces the object's trails with new ones made from the records.
    void AddMotionTrails(int iSlot, u32 uiCount, const GRMotionTrailLoadInfo* pInfos);
    /// Gives dst copies of src's trails, which draw what src's trails sample.
    void CopyMotionTrails(int iDst, int iSrc);

    /// Takes a slot for the object, keeps it in the object, and gives it those trails.
    static int Attach3dObj(GO3dObjBC& obj, std::span<const GRMotionTrailLoadInfo> infos);
    /// Gives back the object's slot, if it has one.
    static void Detach3dObj(GO3dObjBC& obj);
    /// kNoSlot for an object without trails.
    [[nodiscard]] static int GetSlotOf(const GO3dObjBC& obj);

    /// A trail resource has loaded: the trails that use it size their arrays for it.
    static void InitMotionTrails(ResourceHandle hRez, u32 uiMaxFrames, bool bRealloc);

    [[nodiscard]] u32 GetMotionTrailCount(int iSlot) const;
    [[nodiscard]] GRMotionTrail* GetMotionTrails(int iSlot) const;
    [[nodiscard]] GRMotionTrail* GetMotionTrail(int iSlot, u32 uiIndex) const;
    [[nodiscard]] float GetMotionTrailsTimeScale(int iSlot) const;
    /// Ignores a scale that is not above 0 or not finite.
    void SetMotionTrailsTimeScale(int iSlot, float fScale);

    // These act on trail uiIndex, or on all with kAllTrails.
    void SetMotionTrailEnable(int iSlot, bool bEnable, u32 uiIndex);
    void SetMotionTrailPause(int iSlot, bool bPause, u32 uiIndex);
    void SetMotionTrailFollowAnim(int iSlot, bool bFollow, u32 uiIndex);

    /// Between two steps of an animation. Times in seconds.
    void SuperSample(int iSlot, float fDeltaT, u32 uiSample, float fSampleTime);

    void Update(float fDeltaT);

    // Trails of the logic.

    /// kNoTrail if the resource is not loaded or all are taken.
    [[nodiscard]] u32 CreateNewGLTrail(ResourceHandle hRez, float fWidth);
    void DestroyGLTrail(u32 uiIndex);
    [[nodiscard]] GRMotionTrail* GetGLTrail(u32 uiIndex) const;
    void AddGLPosition(u32 uiIndex, const BUVector3& vPosition);
    void SetGLOpacity(u32 uiIndex, float fOpacity);

    /// Queues what the camera sees in its transparency list.
    void RenderTrails(GRCamera* pCam, GRTransparencyList* pList);

    [[nodiscard]] u32 GetHighestSlotCount() const { return muiHighestMTCount; }

private:
    struct GRMotionTrailData {
        GRMotionTrail* mpMotionTrails = nullptr; ///< Made with array new.
        u32 muiTrailCount = 0;
        float mfTimeScale = 1.0f;
        GO3dObjBC* mpOwner = nullptr; ///< Null while free.
    };

    [[nodiscard]] bool IsValid(int iSlot) const
    {
        return iSlot >= 0 && static_cast<u32>(iSlot) < kMaxSlots;
    }
    [[nodiscard]] bool HasHierarchy(int iSlot) const;
    void AllocMotionTrails(int iSlot, u32 uiCount);
    /// Before trails go: their copies lose their parent instead of keeping a pointer to it.
    void ForgetParents(const GRMotionTrailData& dying);
    template <class Fn>
    void ForTrails(int iSlot, u32 uiIndex, Fn&& fn);
    void UpdateGLMotionTrails(float fDeltaT);

    BUCriticalSection mListCS{"motion trails"};
    GRMotionTrailData mpMotionTrails[kMaxSlots];
    u32 muiHighestMTCount = 0;
    GRMotionTrail* mpGLMotionTrails[kMaxGLTrails] = {};
    u32 muiHighestGLMTCount = 0;
};
