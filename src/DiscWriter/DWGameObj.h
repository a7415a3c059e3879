/*
 * Describes game objects as plain structs whose defaults already make a usable record, so that a
 * caller names only what differs. DWGameObj holds what all of them share, and its Resource methods
 * join that to at most one type's record. A record such as DWLight or DWGraph supplies a kType and
 * a Chunk(), and needs no common base class. DWVariable has no kType, as its chunk goes into the
 * object's `chunks` instead.
 */
#pragma once

#include "API/APIBSpline.h"
#include "BaseUtils/Math/BURect.h"
#include "BaseUtils/Math/BUVector2.h"
#include "DiscWriter/DWLogicInstance.h"
#include "DiscWriter/DWPackage.h"

/// What every game object has. Resource gives a plain one, or with a type's record one of that
/// type:
///
///     package.Add(DWGameObj{.name = "Sun", .local = place}.Resource(DWLight{.fIntensity = 2.0f}));
struct DWGameObj {
    std::string name;
    BUMatrix local = BUMatrix::Identity();
    // This and parentBone are written as CRCs, or as 0xFFFFFFFF when empty.
    std::string parent = {};
    std::string parentBone = {};
    bool bActive = true;
    GOFlags_e uiFlags = kGOFlag_None; ///< Beside the active flag.
    u32 uiGroupID = 0;
    u32 uiGroupMask = 0;
    u32 uiPausableMask = 0xFFFFFFFF;
    float fDistanceToDeactivate = 0.0f; ///< 0 is never.
    // Written after everything in `chunks`, each as a chunk of its own.
    std::vector<DWLogic> logics = {};
    std::vector<DWChunk> chunks = {}; ///< Such as a body, or variables.
    std::vector<DWReference> references = {};
    // These go to the resource itself. The blocks of a spline's or graph's nodes are kept apart,
    // in an array within that record, with indices of their own.
    std::vector<DWParamBlock> paramBlocks = {};

    // With no type's record, the base record is followed directly by `chunks` and `logics`.
    [[nodiscard]] DWResource Resource() const { return Assemble(kGameObjectType_Base, {}); }

    /// A record has a `kType` and a `Chunk()`.
    template <class Record>
    [[nodiscard]] DWResource Resource(const Record& record) const
    {
        // The type and the chunk come from the same record, so the two cannot disagree.
        return Assemble(Record::kType, {record.Chunk()});
    }

private:
    // Takes the list by value, as it builds the resource's chunks around what is in it.
    [[nodiscard]] DWResource Assemble(GameObjectTypes_e type, std::vector<DWChunk> data) const;
};

struct DWVariable {
    std::string name;
    GLVariablesTypes_e eType = kGLVariableType_Bytes;
    // Its size is stored with it and is not checked against eType, so the bytes have to suit that
    // type.
    DWBytes value = {};
    u32 uiFlags = 0;
    u32 uiMinBits = 0;
    u32 uiMaxBits = 0;

    [[nodiscard]] DWChunk Chunk() const;
};

struct DWCamera {
    static constexpr GameObjectTypes_e kType = kGameObjectType_Camera;

    GOCamFlags_e uiFlags = kCamFlag_None;
    u32 uiRenderCamMask = 0xFF;
    // In radians: a third of pi is 60 degrees.
    float fFOV = kfPi / 3.0f;
    float fAspectRatio = -1.0f; ///< That of the screen.
    float fNear = 0.1f;
    float fFar = 1000.0f;
    BURect viewRect{0.0f, 0.0f, 1.0f, 1.0f};
    BUVector2 vParallelSize{1.0f, 1.0f};

    [[nodiscard]] DWChunk Chunk() const;
};

struct DWLight {
    static constexpr GameObjectTypes_e kType = kGameObjectType_Light;
    static constexpr GOLightFlags_e kFlag_Point = kLightFlag_Point;

    GOLightFlags_e uiFlags = kFlag_Point;
    u32 uiRenderCamMask = 0xF;
    u32 uiObjEffectMask = 0xFFFFFFFF;
    std::string irradianceMap = {};
    BUVector3 vColor{1.0f};
    float fIntensity = 1.0f;
    float fAttStart = 0.0f;
    float fAttEnd = 10.0f;
    float fAttPower = 1.0f;
    float fAngleAttPower = 1.0f;
    float fHotSpot = 0.4f;
    float fFallOff = 0.5f;
    // The largest float is a limit that no finite distance exceeds. The cull distance and the two
    // shadow camera distances below start out the same way.
    float fFadeDistance = kfFloatMax;
    float fCullDistance = kfFloatMax;
    BUVector4 vAreaSizes{};
    float f3dObjShadowOpacity = 1.0f;
    float fLightShadowOpacity = 1.0f;
    BUVector4 vLightShadowTexLOD{};
    float fLightShadowCamFadeDist = kfFloatMax;
    float fLightShadowCamClipDist = kfFloatMax;

    [[nodiscard]] DWChunk Chunk() const;
};

struct DWZone {
    static constexpr GameObjectTypes_e kType = kGameObjectType_Zone;

    // Their number is written just before them, so the list may have any length.
    std::vector<BUVector2> points; ///< x and z.
    float fHeight = 1.0f;
    GOZoneFlags_e uiFlags = kZoneFlag_None;
    std::string reverb = {};
    u32 uiReverbPriority = 0;
    float fReverbFadeDistance = 0.0f;
    float fReverbCollisionDistanceMax = 0.0f;
    float fReverbChanVolumeMin = 0.0f;

    [[nodiscard]] DWChunk Chunk() const;
};

struct DWSpline {
    static constexpr GameObjectTypes_e kType = kGameObjectType_Spline;

    struct Node {
        BSplinePoint point;
        // Without it, the node's record holds 0xFFFFFFFF in place of an index.
        std::optional<DWParamBlock> data = {};
    };

    std::vector<Node> nodes;
    u32 uiLOD = 7;
    bool bCircular = false;

    [[nodiscard]] DWChunk Chunk() const;
};

struct DWGraph {
    static constexpr GameObjectTypes_e kType = kGameObjectType_Graph;

    struct Link {
        u32 uiTo;
        std::optional<DWParamBlock> data = {};
    };

    struct Node {
        std::string name;
        BUMatrix local = BUMatrix::Identity();
        std::vector<Link> links = {};
        u32 uiCustomValue = 0;
        std::optional<DWParamBlock> data = {};
    };

    // Written in this order, each node directly followed by its own links.
    std::vector<Node> nodes;

    [[nodiscard]] DWChunk Chunk() const;
};
