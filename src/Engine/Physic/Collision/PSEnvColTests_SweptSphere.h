#pragma once

// The steps of the capsule test: the face, then the edges that the face step names, then the
// corners that the edge steps name. The first contact's depth always holds the best gap so far,
// even while there is no contact. "Up" is along the normal of triPlane.

#include "Engine/Physic/Collision/PSEnvColTests_Shared.h"

/// The ways in which an interior edge or corner may push a capsule.
enum PSEnvColPush_e : u32 {
    kEnvColPush_Up = 1,
    kEnvColPush_Down = 2,
    kEnvColPush_Both = kEnvColPush_Up | kEnvColPush_Down,
};

/// Places on the axis are factors: -1 at its lower end, 1 at its upper end.
struct TestSweptSphereStaticColWithEnvWorkData {
    static constexpr u32 kuiAllEdges = 0b111;

    [[nodiscard]] float GetHeightAt(float fFactor) const
    {
        return fDistFromPlane + fOffsetFromPlane * fFactor;
    }

    /// How far a place on the axis lies beyond an edge.
    [[nodiscard]] float GetOutsideAt(u32 uiEdge, float fFactor) const
    {
        return fSweepEdgeDist[uiEdge] + fSweepEdgeVectorOffset[uiEdge] * fFactor;
    }

    [[nodiscard]] bool CrossesPlane() const { return BUAbs(fDistFromPlane) < fOffsetFromPlane; }
    [[nodiscard]] float GetPlaneCrossing() const { return -fDistFromPlane / fOffsetFromPlane; }

    void RequestCorner(u32 uiCorner, u32 uiPushes) { uiTestPtsFlags |= uiPushes << 2 * uiCorner; }
    [[nodiscard]] u32 GetRequestedPushes(u32 uiCorner) const
    {
        return uiTestPtsFlags >> 2 * uiCorner & kEnvColPush_Both;
    }

    BUPlane triPlane;         ///< Turned to the capsule's centre if the triangle is two-sided.
    BUVector3 vWorldVector;   ///< From the centre to the upper end of the axis.
    u32 uiTestPtsFlags = 0;   ///< A PSEnvColPush_e for each corner that must be tested.
    u32 uiTestEdgesFlags = 0; ///< A bit for each edge that must be tested.
    u32 uiCanPushFlags;
    u32 uiContactCount = 0;
    float f2ContactThreshold; ///< Two contacts closer together than this become one.
    float fDistFromPlane;     ///< The height of the centre.
    float fOffsetFromPlane;   ///< The height of the upper end over the centre.
    float fSweepEdgeDist[3];
    float fSweepEdgeVectorOffset[3];
};

/// Picks the test that suits the edge and the way the axis lies to it.
PSEnvColResult_e TestSweptSphereEdge(const TestSweptSphereStaticColWithEnvData& data, u32 uiEdge,
                                     TestSweptSphereStaticColWithEnvWorkData& work,
                                     PSColTestContactInfo* pOut);
