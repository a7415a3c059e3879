#pragma once

#include "API/APIFlags.h"
#include "BaseUtils/Containers/BUArray.h"
#include "BaseUtils/Containers/BUList.h"
#include "BaseUtils/Math/BUVector3.h"
#include "Engine/Audio2/ADOcclusionMap.h"

struct AD2Listener;
struct BUMatrix;

/// A propagation node that an emitter sees, with the place of its map in the manager's list.
struct ADVisiblePropagationNodes {
    u32 muiOcclusionMapIndex;
    ADPropagationNode* mpPropagationNode;
};

/// The propagation nodes that an emitter sees, nearest to its listener (along the graph) first.
/// Kept by each audio object.
struct ADVisibleNodes {
    BUArray<ADVisiblePropagationNodes> mNodes{32, 16, true};
    u32 muiClosestListener = 0xFFFFFFFF; ///< The listener they were gathered for.
};

/// How a positioned sound's place was worked out, and what has moved since.
enum AD3DPosCalcFlags_e : u16 {
    kADPosCalc_Moved = 0x1,
    kADPosCalc_ListenersMoved = 0x2,
    kADPosCalc_NoOcclusion = 0x10, ///< Heard without a wall in between.
    kADPosCalc_OrientationOnly = 0x20,
};
API_FLAG_OPERATORS(AD3DPosCalcFlags_e)

/// Decides where a positioned sound is heard from and how loud it stays when walls stand between
/// it and its listener: straight through the walls, or round them along the active occlusion
/// maps' propagation graphs. It follows the four listeners' game objects each frame.
///
/// One instance, made with the engine; it owns none of the maps, which belong to their
/// environments. Main thread only: every call comes from the audio manager's update and the
/// audio objects it drives. Positions are in world units.
class ADAudioOcclusionMgr {
public:
    static constexpr u32 kNoListener = 0xFFFFFFFF;

    void Update() {}
    void UpdateListenerReverbPanning(AD2Listener&) {}
    void SetReverbCollisionFlags(u64 uiFlags) { muiReverbCollisionFlags = uiFlags; }

    /// Follows the listeners' game objects for this frame, `fDeltaT` seconds after the last.
    /// True when one moved or a map changed.
    bool UpdateListeners(float fDeltaT, AD2Listener* pListeners);
    /// Takes a listener's place, velocity and facing from its object's world matrix, and from its
    /// rigid body's velocity if it has one. Counts each change in the listener's dirty counters.
    static void FollowListenerObject(AD2Listener& listener, const BUMatrix& world,
                                     const BUVector3* pBodyVelocity, float fDeltaT, bool& bMoved,
                                     bool& bTurned);
    /// Which nodes the listener sees, and the shortest ways from it, once it moved or a map
    /// changed.
    void UpdateListenerNodes(u32 uiListener, bool bMoved, const BUVector3& position);

    /// The nearest listener that has a game object, the lower index on ties; kNoListener and
    /// FLT_MAX, with the position left alone, when there is none.
    void GetDistanceFromClosestListener(const AD2Listener* pListeners, const BUVector3& vPos,
                                        u32& uiListener, float& fDistanceSqr,
                                        BUVector3& vListenerPos) const;

    /// Casts a segment through every active map: up to kADMaxRayHits hits in `pOut`, or one with
    /// kFlag_FirstHit. `firstContactPoint` is written only when something is hit.
    u32 TestOcclusionMapsRayIntersection(const ADRayIntersectionIn& in, ADRayIntersectionOut* pOut,
                                         BUVector3& firstContactPoint) const;
    /// Whether the cue is heard straight; if not, `fWallsVolume` is the product of the volumes of
    /// the walls in between.
    bool CheckDirectConnection(const BUVector3& listenerPos, const BUVector3& cuePos,
                               float& fWallsVolume, BUVector3& firstContactPoint) const;
    /// Whether anything stands between the two points.
    [[nodiscard]] bool HitsWall(const BUVector3& from, const BUVector3& to) const;

    /// Gathers the nodes that a sound at `soundPos` sees and that can reach the listener, within
    /// `fSilentDistance` of it (0: any distance).
    void ResetVisibleNodes(const BUVector3& soundPos, ADVisibleNodes& visible,
                           float fSilentDistance, u32 uiListener) const;
    /// Orders them by their way's length to the listener.
    void UpdateVisibleNodes(ADVisibleNodes& visible) const;

    /// Where a sound is heard from and how loud: `fPathVolume` along the best way round the
    /// walls, `fWallsVolume` straight through them, both already shaped for the ear. False when it
    /// is not heard at all. `fWallFadeNodeDistance` is the distance at which a way round starts to
    /// fade in, as `fPathObsRatio`. Clears flags 0x1 and 0x2 of `uiPosCalcFlags`.
    static bool Calculate3DPositionning(const AD2Listener* pListeners, float fMaxDistance,
                                        const BUVector3& soundPos, float fWallFadeNodeDistance,
                                        u32& uiClosestListener, ADVisibleNodes& visible,
                                        BUVector3& interpolatedPos, float& fPathVolume,
                                        float& fWallsVolume, float& fPathObsRatio,
                                        AD3DPosCalcFlags_e& uiPosCalcFlags);
    /// The shortest way from the cue through one of its visible nodes to the listener: its
    /// length, the node next to the listener on it, and the product of the volumes passed.
    static bool FindPathFromCueToListener(const BUVector3& cuePos, u32 uiListener,
                                          const BUArray<ADVisiblePropagationNodes>& nodes,
                                          float& fShortestPath, BUVector3& bestNodePos,
                                          float& fTotalVolume);
    /// A point between the sound and the best node, the nearer the sound the louder the walls.
    static void InterpolateBetweenBestNodeAndSoundPos(const BUVector3& soundPos, float fWallsVolume,
                                                      const BUVector3& bestNodePos,
                                                      float fPathVolume, BUVector3& result);

    u64 muiReverbCollisionFlags = 0;
    float mfReverbCollisionMaxDistance = 0.01f; ///< The radius of the largest zone so far.
    BUList<ADOcclusionMap> mOcclusionMapsList;  ///< Those of the active environments.
    bool mbChangesInOcclusionMap = false;       ///< A material changed since the last update.
};

/// Counts the rays cast through the maps, so that each triangle is tested once per ray.
inline u32 guiRayIntersectionCount = 0;

inline ADAudioOcclusionMgr* gpAudioOcclusionMgrPtr = nullptr;
