#pragma once

#include "API/APICollision.h"
#include "API/CMConvexHullDef.h"

class BUByteReader;
class PSShape;

/// The size and form of one shape, as collision models and collision maps store it.
/// See docs/formats/collision-shapes.md.
///
/// It owns a hull's definition, which moving it leaves in place, so it must outlive the hulls made
/// from it and their copies. Other shapes keep nothing of it.
class PSShapeDef {
public:
    PSShapeDef() = default;
    PSShapeDef(PSShapeDef&& other) noexcept;
    PSShapeDef& operator=(PSShapeDef&& other) noexcept;
    ~PSShapeDef();

    /// Reads and checks the definition that follows a record of that kind. A kind without a shape
    /// class reads nothing. A hull is allocated from the current heap.
    [[nodiscard]] bool Decode(BUByteReader& in, CMColPrimTypes_e kind);

    /// Builds the shape in PSShape::GetSizeOf bytes of memory, or in its pool if that is null.
    /// It needs a PrecalcData before it is tested. Null for a kind without a shape class.
    [[nodiscard]] PSShape* CreateShape(void* pMemory = nullptr) const;

    [[nodiscard]] CMColPrimTypes_e GetKind() const { return mKind; }

    /// Null unless this is a hull.
    [[nodiscard]] CMConvexHullDef* GetHullDef() const { return mpHullDef; }

private:
    bool DecodeHull(BUByteReader& in);

    CMColPrimTypes_e mKind = kCMColPrimType_Triangle;
    float mfRadius = 0.0f;
    float mfHalfLength = 0.0f;
    BUVector3 mvHalfExtents{0.0f};
    CMConvexHullDef* mpHullDef = nullptr; ///< One block, with its arrays behind it.
};
