#pragma once

#include "API/APIGraphicsTypes.h"
#include "BaseUtils/Math/BUShapes.h"
#include "Platform/Types.h"

class GRCamera;
class RZTexture;

inline constexpr u32 kDecalInvalid = 0xFFFFFFFF; ///< Neither a group nor an instance.

/// One slot of a group: the triangles of a mark on the environment, in world space.
class GRDecal {
public:
    GRDecal() = default;
    GRDecal(const GRDecal&) = delete;
    GRDecal& operator=(const GRDecal&) = delete;
    ~GRDecal() { Unuse(); }

    /// Takes over the vertices, a heap array, and raises the slot's usage count.
    void Use(const BUSphere& sphere, u32 uiVertexCount, GRVertex* pVertex);
    /// Frees the vertices. The usage count stays, so that old handles stay stale.
    void Unuse();

    GRVertex* mpVertex = nullptr;
    u16 muiVertexCount = 0;
    u16 muiUsageCount = 0;
    float mfOpacity = 0.0f;
    BUSphere mSphere{kvZero, 0.0f};
};

/// The portable part of the decal manager: groups that share a texture, and the slots that their
/// marks take. An instance handle is the slot's usage count in the upper 16 bits and its index in
/// the lower, so that it goes stale when the slot is taken again. Owned by the graphics manager;
/// main thread only.
class GRDecalsMgrBC {
public:
    GRDecalsMgrBC() = default;
    GRDecalsMgrBC(const GRDecalsMgrBC&) = delete;
    GRDecalsMgrBC& operator=(const GRDecalsMgrBC&) = delete;
    ~GRDecalsMgrBC();

    /// Takes a usage of the texture and asks for its texels. Returns the new group's id; ids are
    /// never handed out twice.
    u32 CreateGroup(RZTexture* pTexture, u16 uiMaxDecals, float fFadeDistance, float fClipDistance,
                    bool bAdditive);
    void DestroyGroup(u32 uiGroupId);
    void SetGroupOpacity(u32 uiGroupId, float fOpacity);

    // These ignore unknown groups and stale handles.
    void SetInstanceOpacity(u32 uiGroupId, u32 uiHandle, float fOpacity);
    void DestroyInstance(u32 uiGroupId, u32 uiHandle);

    [[nodiscard]] u32 GetGroupCount() const;

protected:
    struct Group {
        Group(u32 uiGroupId, RZTexture* pGroupTexture, u16 uiMax);
        Group(const Group&) = delete;
        Group& operator=(const Group&) = delete;
        ~Group();

        u32 uiId;
        RZTexture* pTexture; ///< Holds a usage, and its texels are asked for.
        float fFadeDistance = 0.0f;
        float fClipDistance = 0.0f;
        bool bAdditive = false;
        float fOpacity = 1.0f;
        GRDecal* pDecals;
        u16 uiDecalCount = 0; ///< Slots handed out so far.
        u16 uiMaxDecals;
        Group* pNext = nullptr;
    };

    [[nodiscard]] Group* FindGroup(u32 uiGroupId) const;
    /// Null for a stale handle or one beyond the slots handed out.
    [[nodiscard]] static GRDecal* FindDecal(Group* pGroup, u32 uiHandle);

    /// A slot that has never been used, then a free one, then the best one to take over; -1 if
    /// the group has none.
    [[nodiscard]] int GetSlotForDecal(Group& group) const;
    [[nodiscard]] static int GetUnusedSlotForDecal(const Group& group);
    [[nodiscard]] int GetBestSlotForDecal(const Group& group) const;

    Group* mpFirstGroup = nullptr;
    Group* mpLastGroup = nullptr;
    u32 muiNextGroupId = 1;
};

/// The console part: it projects new marks into the environments and draws the groups in batches
/// of display lists in the GPU's ring.
class GRDecalsMgrImp : public GRDecalsMgrBC {
public:
    static constexpr u32 kMaxTriangles = 2048; ///< In one mark.
    static constexpr u32 kMaxBatchVertices = 0xAAAA;

    void RenderDecals(GRCamera* pCam);
    void RenderDecalGroup(Group* pGroup, GRCamera* pCam);

    /// Draws nothing when the ring cannot hold the list.
    static void RenderDecalBatch(const GRVertex* pVertices, u16 uiCount);
};

class GRDecalsMgr final : public GRDecalsMgrImp {
public:
    /// The up direction is the axis that lies most across the projection.
    u32 CreateInstance(u32 uiGroupId, const BUVector3& vFrom, const BUVector3& vTo, float fRadius);

    /// kDecalInvalid if the two points are one, the group is unknown, or no surface that takes
    /// decals lies under the mark.
    u32 CreateInstanceWithUp(u32 uiGroupId, const BUVector3& vFrom, const BUVector3& vTo,
                             const BUVector3& vUp, float fRadius);
};
