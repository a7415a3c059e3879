#pragma once

#include "API/APIFlags.h"
#include "API/APIProcMesh.h"
#include "Engine/GameObj/GOGameObj.h"
#include "Engine/Graphics/Clipping/GRClippable.h"
#include "Engine/Graphics/GRDelayedDeletion.h"

#include <array>

class ANMaterialAnim;
class GRCamera;
class GRMaterial;

enum ProcMeshRuntimeMatFlags_e : u32 {
    kProcMeshRuntimeMat_Distortion = 0x1, ///< Drawn by the distortion pass, not the solid one.
};
API_FLAG_OPERATORS(ProcMeshRuntimeMatFlags_e)

/// What a procedural mesh draws: a grid of cells centred on the object, in its xz plane, and the
/// material that covers it. Copies of a mesh share it; the last to go hands it to delayed
/// deletion, as the GPU may still be reading its material. Main thread only.
class ProcMeshRenderDefinition final : public GRDelayedDeletion {
public:
    static constexpr u32 kMaxCells = 128; ///< Along each side.

    ~ProcMeshRenderDefinition() override;

    void AddUser() { ++muiUsers; }
    void RemoveUser();

    u32 uiCellsX = 1, uiCellsZ = 1;
    float fSizeX = 1.0f, fSizeZ = 1.0f; ///< Metres.
    float fUVPerMetre = 1.0f;           ///< How often the texture repeats.
    GRMaterial* pMaterial = nullptr;    ///< Holds a usage.
    ProcMeshRuntimeMatFlags_e uiRuntimeMatFlags{};

private:
    u32 muiUsers = 1;
};

/// A point of the deformed surface, in the mesh's own space.
struct ProcMeshSurfacePoint {
    BUVector3 vPosition;
    BUVector3 vNormal; ///< Of unit length.
};

/// The portable part of a procedural mesh: a surface that Gerstner waves deform, and the one
/// function that both the drawing and the logic's queries take its shape from. Main thread only.
class GOProcMeshBC : public GOGameObj, public GRClippableBox {
public:
    static constexpr GameObjectTypes_e kType = kGameObjectType_ProcMesh;
    static constexpr u32 kMaxWaves = 1 + ProcMeshGerstnerDeformation::kMaxLocalWaves;

    GOProcMeshBC() : GOGameObj(kType) {}
    ~GOProcMeshBC() override;

    /// Copies the waves; with `bComputeWorld` the clip box is made to fit them at once.
    void SetDeformationParams(const ProcMeshDeformationParams& params, bool bComputeWorld);

    /// The surface above or below a world point of the mesh's extent. False beyond it.
    bool GetGerstnerDeformationOutput(const ProcMeshGerstnerInput& in,
                                      ProcMeshGerstnerOutput& out) const;

    /// The lowest that the waves reach, in the mesh's own space.
    [[nodiscard]] float GetDeformationMinHeight() const;

    /// Where the waves take the grid point (fRestX, 0, fRestZ) at the current time.
    [[nodiscard]] ProcMeshSurfacePoint EvaluateSurface(float fRestX, float fRestZ) const;

    /// Enters or leaves the clip tree; the box follows the object and its waves.
    void RegisterToClippingMgr(bool bRegister);
    void ComputeWorldSpaceAABB();

    void SetRenderCamMask(u32 uiMask) override { GRClippableBox::SetRenderCamMask(uiMask); }
    void UpdateBoundingVolume() override { ComputeWorldSpaceAABB(); }

    [[nodiscard]] const ProcMeshRenderDefinition* GetRenderDefinition() const
    {
        return mpRenderDef;
    }

    float mfDeformationTime = 0.0f; ///< Seconds; advances with the object's own time.
    ProcMeshDeformationParams mParams;
    u32 muiLightMask = 0xFFFFFFFF;

protected:
    GOProcMeshBC(const GOProcMeshBC& source);

    void Update(float fDeltaT) override;
    bool LoadSubChunk(LDChunk& chunk, BUStream& stream) override;
    [[nodiscard]] bool IsComplete() const override { return mpRenderDef != nullptr; }
    void Register(u32 uiFlags) override;
    void Unregister(u32 uiFlags) override;

    ProcMeshRenderDefinition* mpRenderDef = nullptr;
    ANMaterialAnim* mpMaterialAnim =
        nullptr; ///< While registered, if the material animates itself.

private:
    /// A wave with what its evaluation needs worked out once.
    struct Wave {
        float fDirX = 1.0f, fDirZ = 0.0f; ///< Of unit length.
        float fNumber = 0.0f;             ///< Radians per metre.
        float fFrequency = 0.0f;          ///< Radians per second.
        float fAmplitude = 0.0f;
        float fSideways = 0.0f; ///< How far a crest draws points towards it, in metres.
    };

    bool LoadRecord(LDChunk& chunk, BUStream& stream);
    bool LoadGrid(LDChunk& chunk, BUStream& stream);
    bool LoadWaves(LDChunk& chunk, BUStream& stream);
    void StartMaterialAnim();
    void StopMaterialAnim();

    void PrepareWaves();
    [[nodiscard]] bool IsOnGrid(float fRestX, float fRestZ) const;
    /// Turns a point of the mesh's plane into the grid point that the waves carry to it.
    void FindRestPointUnder(float& fX, float& fZ) const;
    /// The largest sideways and upward reach of all the waves together.
    [[nodiscard]] BUVector3 GetReach() const;

    std::array<ProcMeshGerstnerWave, ProcMeshGerstnerDeformation::kMaxLocalWaves> mLocalWaves{};
    std::array<Wave, kMaxWaves> mWaves{};
    u32 muiWavesCount = 0;
};

/// The console part: the grid drawn through the material.
class GOProcMeshImp : public GOProcMeshBC {
public:
    /// Whether its material distorts what lies behind it.
    [[nodiscard]] bool IsDistorting() const
    {
        return mpRenderDef && (mpRenderDef->uiRuntimeMatFlags & kProcMeshRuntimeMat_Distortion);
    }

    void Render(GRCamera* pCam);

protected:
    using GOProcMeshBC::GOProcMeshBC;

private:
    void SubmitStrips() const;
};

/// A surface that the logic may deform and sample, such as water.
class GOProcMesh final : public GOProcMeshImp {
public:
    BU_POOLED(GOProcMesh, 16, 16, 16, kMemoryHeap_Main);

    GOProcMesh() = default;
    [[nodiscard]] GOGameObj* Clone() const override { return new GOProcMesh(*this); }

    GOProcMesh* mpNextDistortionList = nullptr;

private:
    GOProcMesh(const GOProcMesh& source) : GOProcMeshImp(source) {}
};
