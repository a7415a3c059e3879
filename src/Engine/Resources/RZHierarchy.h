#pragma once

#include "API/APIGameObjTypes.h"
#include "BaseUtils/Containers/BUCRCTable.h"
#include "BaseUtils/Containers/BUHash.h"
#include "BaseUtils/Containers/BUOwned.h"
#include "BaseUtils/Containers/BUPool.h"
#include "BaseUtils/Math/BUFrame.h"
#include "BaseUtils/Math/BUTransform.h"
#include "Engine/Resources/RZResource.h"

class BUByteReader;
class PSRigidBodyGO;

/// One bone at rest.
struct CMHierarchyNode {
    static constexpr u16 kNoParent = 0xFFFF;

    enum Flags_e : u16 {
        kFlag_TranslationNotScaled = 0x1,
        kFlag_NoTranslation = 0x2,
    };

    BUMatrix mat; ///< Relative to its parent.
    BUMatrix obj2Bone;
    u16 uiParentIndex; ///< Below its own index, or kNoParent.
    u16 uiBoneFlags;
    BUSphere BSphere; ///< In its own space.
};

struct RZBonesBlendWeight {
    u32 uiBoneIndex;
    float fPosition;
    float fSpeed;
};

struct CMConstraint {
    enum Type_e : u32 {
        kType_Hinge = 0x2, ///< Counts before the cone.
        kType_Cone = 0x4,
    };

    u32 uiBone;
    u32 uiType;
    BUQuaternion rotation; ///< The joint's axes; the identity for a joint without limits.
};

// Limits are in radians.
struct CMConstraintHinge {
    float fLowerLimit;
    float fHigherLimit;
};

struct CMConstraintCone {
    float fSwingSpan1;
    float fSwingSpan2;
    float fTwistSpan;
};

union RZConstraintType {
    CMConstraintCone cone;
    CMConstraintHinge hinge;
};

/// How far a bone may turn.
struct RZConstraint {
    CMConstraint constraintInfo;
    RZConstraintType type;
};

struct RZConstraintGroup {
    [[nodiscard]] std::span<const RZConstraint> GetConstraints() const
    {
        return {pConstraints, uiNbConstraints};
    }

    u32 uiNbConstraints;
    u32 uiCRC;
    RZConstraint* pConstraints;
};

struct RZFindBoneCRCFromIDEntry : BUListNode<RZFindBoneCRCFromIDEntry> {
    [[nodiscard]] u32 GetKey() const { return uiBoneID; }

    u32 uiCRC = 0;
    BoneID uiBoneID = kBoneIDNone;
};

/// The names of a hierarchy's bones, by their index.
struct RZFindBoneCRCFromBoneID {
    using Table = BUHash<RZFindBoneCRCFromIDEntry>;
    static constexpr u32 kNbBuckets = 13;
    BU_POOLED(RZFindBoneCRCFromBoneID, 16, 16, 8, kMemoryHeap_Main);

    Table::Bucket mpHashData[kNbBuckets];
    Table mBonesCRCFromIDTable{std::span(mpHashData)};
    BUHeapArray<RZFindBoneCRCFromIDEntry> mpBoneData;
};

/// A skeleton of up to 255 bones, with the joint limits and collision primitives that go with it.
/// Owned by the resource manager. Any thread may read it once it has loaded.
class RZHierarchy final : public RZResource {
public:
    static constexpr CMResourceTypes_e kType = kCMResourceType_Hierarchy;
    BU_POOLED(RZHierarchy, 16, 64, 32, kMemoryHeap_Main);

    enum Flags_e : u16 {
        /// Some bones take an animation's translation in their own way, so they are matched by
        /// name.
        kFlag_ScaledAnimation = 0x2,
    };

    RZHierarchy(u32 uiCRC, bool bRegister) : RZResource(kType, uiCRC, bRegister) {}

    bool Load(LDChunk& chunk, BUStream& stream) override;
    void Unload() override;

    [[nodiscard]] u32 GetNbNodes() const { return mpNodes.GetCount(); }

    /// kBoneIDNone for an unknown name.
    [[nodiscard]] BoneID FindBoneIndexFromCRC(u32 uiCRC, bool = false) const
    {
        return mBonesCRCTable.FindID(uiCRC);
    }

    /// Built at the first call.
    const RZFindBoneCRCFromBoneID::Table& GetBoneIdFromCRCInfo();

    /// Links one frame for each bone into a tree under `pRoot`, and sets their local matrices.
    void InitFrames(BUFrame* pFrames, BUFrame* pRoot) const;

    /// The rest pose, for all objects that never leave it: a frame for each bone, then their root.
    /// Built at the first call.
    [[nodiscard]] BUFrame* GetStaticFrames();

    /// Gives a body that has no collision primitives yet those of the hierarchy. False, with a
    /// reason, if their records are malformed.
    bool InitColVolumes(PSRigidBodyGO* pBody);

    BUHeapArray<CMHierarchyNode> mpNodes;
    BUCRCTable<BoneID, kBoneIDNone> mBonesCRCTable;
    BUHeapArray<CMTransforms> mpBoneTRS; ///< The rest pose: one for each bone, or none at all.
    BUHeapArray<RZBonesBlendWeight> mpBonesBlendWeights;
    u16 muiFlags = 0;
    float mfAnimScale = 1.0f;

    BoneID muiBSphereBoneIndex = 0; ///< The bone whose sphere bounds the object, or kBoneIDNone.
    float mfBSphereRadiusCorrection = 0.0f;
    BUSphere mBSphere = {};

    u32 muiNbColPrims = 0;
    u32 muiNbRagdollPrims = 0;
    u32 muiColVersion = 0;
    BUCRCTable<> mColPrimsCRCTable;
    BUHeapArray<u8> mpColPrimsData;         ///< As stored, for the physics to decode and check.
    std::span<const u8> mpRagdollPrimsData; ///< The rest of it; known after InitColVolumes.

    BUHeapArray<RZConstraint> mpConstraintData;
    BUHeapArray<RZConstraintGroup> mpConstraintGroups;
    u32 muiRagdollConstraintGroupCRC = kRZNoCRC;

private:
    [[nodiscard]] bool LoadPart(LDChunk& chunk, BUStream& stream);
    [[nodiscard]] bool LoadBones(BUByteReader&& in);
    [[nodiscard]] bool LoadCollision(LDChunk& chunk, BUStream& stream);
    [[nodiscard]] bool LoadRestPose(BUByteReader&& in);
    [[nodiscard]] bool LoadBlendWeights(BUByteReader&& in);
    [[nodiscard]] bool LoadConstraints(BUByteReader&& in);
    [[nodiscard]] bool LoadInfo(BUByteReader&& in);
    [[nodiscard]] bool CheckBoneIndices() const;

    BUHeapArray<BUFrame> mpStaticFrames;
    BUOwned<RZFindBoneCRCFromBoneID> mpFindBoneCRCFromIDInfo;
};
