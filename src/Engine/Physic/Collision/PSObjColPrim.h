#pragma once

#include "API/APIGameObjTypes.h"
#include "BaseUtils/Containers/BUPool.h"
#include "BaseUtils/Math/BUMatrix.h"

struct BUFrame;
class PSShape;

/// What only an active primitive needs.
struct PSObjColPrimDynamicData {
    BU_POOLED(PSObjColPrimDynamicData, 16, 64, 8, kMemoryHeap_Main);

    BUMatrix lastFrameObjTransform{true};
    BUVector3 vMinAabb{0.0f}; ///< The world box of the last PrecalcColPrim.
    BUVector3 vMaxAabb{0.0f};
};

/// One primitive of a body's collision model, which owns it: a shape, the frame that carries it,
/// and its share of the mass. Main thread only, once the model is built.
class PSObjColPrim {
public:
    BU_POOLED(PSObjColPrim, 16, 256, 32, kMemoryHeap_Main);

    explicit PSObjColPrim(const BUFrame* pFrame) : mpColPrimFrame(pFrame) {}
    PSObjColPrim(const PSObjColPrim&) = delete;
    PSObjColPrim& operator=(const PSObjColPrim&) = delete;

    /// Deletes the shape: an owner that placed it in a block of its own clears mpShape first.
    virtual ~PSObjColPrim();

    /// Gives `pDest` the local transform, the masses and a copy of the shape, built in `pMemory` or
    /// else in its pool. The shape that `pDest` had is not released.
    virtual PSObjColPrim* Copy(PSObjColPrim* pDest, void* pMemory) const;

    /// Only for a primitive that has none.
    void AllocDynamicData();
    void FreeDynamicData();

    /// The pose that the primitive would have under an object's matrix, which may be null.
    void FetchWorldTransform(const BUMatrix* pObjMatrix, BUMatrix& world, bool bNormalize) const;

    /// Hangs the primitive on a bone of a frame array, or without a bone on the first frame.
    void RefreshFrame(const BUFrame* pFrames, BoneID bone);

    /// Brings the shape's pose and the world box up to date. Needs a shape and dynamic data.
    void PrecalcColPrim(const BUMatrix* pObjMatrix, bool bNormalize);

    [[nodiscard]] const BUFrame* GetParent() const { return mpColPrimFrame; }
    [[nodiscard]] const BUMatrix& GetLocalTransform() const { return mLocalTransform; }

    PSShape* mpShape = nullptr;
    const BUFrame* mpColPrimFrame;
    float mfOriginalMass = 0.0f; ///< As the model's data gives it.
    float mfCurrentMass = 0.0f;  ///< As the body has shared it out.
    BUMatrix mLocalTransform{true};
    BUVector3 mvCenterOfMass{0.0f};            ///< In the shape's space.
    BUVector3 mvCenterOfMassTransformed{0.0f}; ///< In the frame's space; the model fills it.
    PSObjColPrimDynamicData* mpDynamicData = nullptr;
    PSObjColPrim* mpNext = nullptr;
};
