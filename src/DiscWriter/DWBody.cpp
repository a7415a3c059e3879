/*
 * Writes the physics chunk of a game object. DWBody::Chunk puts the body's settings first and, if
 * there are primitives, adds a sub-chunk with a name table followed by the records that
 * DWBodyPrim::Record makes.
 */
#include "DiscWriter/DWBody.h"

#include "BaseUtils/BUCRC.h"
#include "DiscWriter/DWMath.h"

#include <algorithm>

DWBytes DWBodyPrim::Record() const
{
    // These flags tell which optional fields follow the fixed ones, so each test here has to match
    // the one below that writes the field.
    u32 uiDataFlags = 0;
    if (fMass != 0.0f)
        uiDataFlags |= CMColPrimDef::kData_RigidBody;
    if (standsFor)
        uiDataFlags |= CMColPrimDef::kData_Ragdoll;

    DWBytes out;
    out.U32(shape.kind).U32(uiBone) << pose;
    out.U32(uiFlags).U32(uiDataFlags);
    out.U64(uiType).U64(uiCollide).U64(uiDisable).U64(uiNoResponse);
    out.U32(uiSurfaceType).U32(0);
    if (fMass != 0.0f)
        out.F32(fMass) << vCenterOfMass;
    if (standsFor)
        out.U32(BUCRCGenerate(standsFor->c_str()));
    return out.Bytes(shape.definition);
}

DWChunk DWBody::Chunk() const
{
    DWChunk chunk(kCMChunkType_GO_Physic, DWBytes()
                                              .U32(uiFlags)
                                              .F32(fVisibleDistanceToPause)
                                              .F32(fHiddenDistanceToPause)
                                              .F32(fDistanceToDeactivate));
    if (prims.empty())
        return chunk;

    std::vector<std::pair<u32, u32>> names;
    for (const DWBodyPrim& prim : prims)
        names.emplace_back(BUCRCGenerate(prim.name.c_str()), static_cast<u32>(names.size()));
    // Sorted by CRC, while the records keep their own order; the index leads from a name to its
    // record.
    std::ranges::sort(names);

    DWBytes collision;
    collision.U32(static_cast<u32>(prims.size())).U32(0);
    for (const auto& [uiCRC, uiIndex] : names)
        collision.U32(uiCRC).U32(uiIndex);
    for (const DWBodyPrim& prim : prims)
        collision.Bytes(prim.Record());
    return chunk.Add(DWChunk(kCMChunkType_Hierarchy_Collision, collision));
}
