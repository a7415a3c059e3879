#pragma once

#include "API/APICollision.h"

// What the shapes' tests take and give. Depths are signed separations: negative when overlapping.

class PSManifold;

/// The context of one test between two shapes.
///
/// The shape whose routine runs is the first. A contact's normal points from the second shape to
/// the first, and its point lies on the second.
struct PSCheckColPrimVsPrim {
    /// The largest gap that still gives a contact: the manifold's, or 0 without one.
    [[nodiscard]] float GetThreshold() const;

    /// Hands a contact to the manifold: to keep, or without a response only to announce.
    /// Returns false if the manifold refused to keep it.
    bool Report(const BUVector3& vNormal, const BUVector3& vPoint, float fDepth) const;

    bool bInverted = false; ///< The first shape is the one of the manifold's body 1.
    PSManifold* pManifold = nullptr;
    u32 uiMyPrimId = kPrimIdNone; ///< In the collision model of body 0; none for a query.
    u32 uiOtherPrimId = kPrimIdNone;
    bool bHasContactResponse = true;
};

/// The most contacts that a shape can have with one triangle.
inline constexpr u32 kMaxEnvContacts = 8;

/// One contact of a shape with a triangle.
struct PSColTestContactInfo {
    float fDepth;
    BUVector3 vNormal;       ///< From the triangle to the shape.
    BUVector3 vContactPoint; ///< On the triangle's side.
};

/// How a sphere moves in a sweep against a triangle.
struct PSCheckColIn {
    float fMaxTime = 1.0f;
    BUVector3 vel{0.0f};         ///< For each unit of time.
    BUVector3 transOffset{0.0f}; ///< Added to the position at time 0.
    bool bComputeContact = false;
};

struct PSCheckColOut {
    float fColTime = 0.0f;
    BUVector3 normal{0.0f};
    float fPushSize = 0.0f; ///< How far out along the normal, if it starts overlapping.
    u32 uiNbContact = 0;
    BUVector3 contact[kMaxEnvContacts];
};

/// How a sweep ends. Single bits, so that several can be tested at once.
enum PSSweepResults_e : u32 {
    kSweep_None = 0,    ///< No contact with a triangle; for a line test, not yet computed.
    kSweep_Contact = 1, ///< At a time from 0 to the limit.
    kSweep_Overlap = 2, ///< From the start; a normal and a push size are given.
    kSweep_Miss = 4,    ///< The path passes by, or there is no motion across the target.
    kSweep_Behind = 8,  ///< The contact would have been before the start.
    kSweep_Beyond = 16, ///< The contact would be after the limit.
    kSweep_Within = 32, ///< Within reach from the start; the time is 0.

    kSweep_NoContactMask = kSweep_Miss | kSweep_Behind | kSweep_Beyond,
};

/// A moving sphere, relative to the point at which it is aimed.
struct PSSphereSphereColIn {
    BUVector3 pos;
    BUVector3 vel;
    float fRadius;
    float fMaxT;
};

/// A moving sphere, relative to the start of a line or a segment.
struct PSSphereVectorColIn : PSSphereSphereColIn {
    BUVector3 vect; ///< The line's direction, or the segment's other end.
};

struct PSSphereVectorColOut {
    float fTime = 0.0f;
    BUVector3 normal{0.0f};
    BUVector3 dep{0.0f}; ///< How far the sphere has moved by then.
    float fPushSize = 0.0f;
};
