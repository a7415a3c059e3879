/*
 * Turns descriptions of game objects, and of what makes one a camera, light, zone, spline or
 * graph, into the binary records of a disc resource. Each Chunk method writes its fields in a
 * fixed order through DWBytes, so that order is the format and a field cannot move without its
 * reader. Assemble then puts the common base record in front of the type's record and appends the
 * extra chunks and the logics. Names of other resources go out as CRCs, and optional parameter
 * blocks as indices into an array that is written beside the nodes.
 */
#include "DiscWriter/DWGameObj.h"

#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWMath.h"

namespace {

constexpr u32 kNone = 0xFFFFFFFF;
constexpr u32 kFlag_Active = 0x1;
constexpr size_t kVariableNameSize = 64;
/// A 3D object's record that ends with the name of its blend tree.
constexpr u16 k3dObjRecordVersion_BlendTree = 2;

// An empty name means no reference and gives kNone instead of a hash.
u32 OptionalName(const std::string& name)
{
    return name.empty() ? kNone : DWNameCRC(name);
}

/// The index by which a node or a link refers to its data.
u32 AddBlock(std::vector<DWParamBlock>& blocks, const std::optional<DWParamBlock>& data)
{
    // Absent data takes no slot in the array. For three nodes of which the first and the third
    // have data, the indices are 0, kNone and 1.
    if (!data)
        return kNone;
    blocks.push_back(*data);
    return blocks.size() - 1;
}

} // namespace

DWResource DWGameObj::Assemble(GameObjectTypes_e type, std::vector<DWChunk> data) const
{
    DWBytes out;
    // bActive can only set the bit. If uiFlags already holds it, bActive = false does not clear
    // it.
    out.U32(uiFlags | (bActive ? kFlag_Active : 0)).U32(uiGroupID).U32(uiGroupMask);
    out.U32(uiPausableMask) << local.GetAxes() << local.Trans();
    out.U32(OptionalName(parent)).U32(OptionalName(parentBone)).F32(fDistanceToDeactivate);

    // The base record must go in front of the type's record that came in as `data`. A light with
    // one extra chunk and one logic becomes base, light, chunk, logic.
    data.insert(data.begin(), DWChunk(kCMChunkType_GO_Base, out));
    data.insert(data.end(), chunks.begin(), chunks.end());
    for (const DWLogic& logic : logics)
        data.push_back(DWLogicInstance(logic));
    return {.eLibrary = kCMChunkType_Gen_GameObjLibrary,
            .uiType = type,
            .name = name,
            .data = data,
            .references = references,
            .paramBlocks = paramBlocks};
}

DWChunk DWVariable::Chunk() const
{
    DWBytes out;
    // The size in bytes comes well ahead of the value itself, which is last because its length
    // varies. The name is written twice, as a CRC and as text in a field of fixed size.
    out.U32(eType).U32(value.Size()).U32(uiFlags).U32(DWNameCRC(name));
    out.Text(name, kVariableNameSize).U32(uiMinBits).U32(uiMaxBits).Bytes(value);
    return {kCMChunkType_Logic_Variable, out};
}

DWChunk DW3dObj::Chunk() const
{
    DWBytes out;
    out.U32(uiFlags).U32(uiRenderCamMask).U32(uiLightMask).F32(fClipDistance).F32(fFadeDistance);
    out.F32(fOpacity).F32(fOutlineFadeStart).F32(fOutlineFadeEnd);
    out.U32(OptionalName(instanceOf)).U32(OptionalName(hierarchy));
    // The count includes the main geometry, which is written even if it has no name: with two
    // auxiliary ones it is 3, and with none it is 1.
    out.U32(1 + auxGeometries.size()).U32(OptionalName(geometry));
    for (const std::string& name : auxGeometries)
        out.U32(OptionalName(name));
    // Without a tree the record keeps its first layout, byte for byte.
    if (blendTree.empty())
        return {kCMChunkType_GO_3dObj, out};
    out.U32(DWNameCRC(blendTree));
    return DWChunk(kCMChunkType_GO_3dObj, out).Version(k3dObjRecordVersion_BlendTree);
}

DWChunk DWCamera::Chunk() const
{
    DWBytes out;
    out.U32(uiFlags).U32(uiRenderCamMask).F32(fFOV).F32(fAspectRatio).F32(fNear).F32(fFar);
    out << viewRect << vParallelSize;
    return {kCMChunkType_GO_Camera, out};
}

DWChunk DWLight::Chunk() const
{
    DWBytes out;
    out.U32(uiFlags).U32(uiRenderCamMask).U32(uiObjEffectMask).U32(OptionalName(irradianceMap));
    (out << vColor).F32(fIntensity).F32(fAttStart).F32(fAttEnd).F32(fAttPower).F32(fAngleAttPower);
    out.F32(fHotSpot).F32(fFallOff).F32(fFadeDistance).F32(fCullDistance) << vAreaSizes;
    out.F32(f3dObjShadowOpacity).F32(fLightShadowOpacity) << vLightShadowTexLOD;
    out.F32(fLightShadowCamFadeDist).F32(fLightShadowCamClipDist);
    return {kCMChunkType_GO_Light, out};
}

DWChunk DWZone::Chunk() const
{
    DWBytes out;
    out.U32(uiFlags).F32(fHeight).U32(uiReverbPriority).U32(OptionalName(reverb));
    out.F32(fReverbFadeDistance).F32(fReverbCollisionDistanceMax).F32(fReverbChanVolumeMin);
    out.U32(points.size());
    for (const BUVector2& vPoint : points)
        out << vPoint;
    return {kCMChunkType_GO_Zone, out};
}

DWChunk DWSpline::Chunk() const
{
    std::vector<DWParamBlock> blocks;
    DWBytes out;
    out.U32(bCircular ? kBSplineFlag_Circular : kBSplineFlag_None).U32(uiLOD).U32(nodes.size());
    for (const auto& [point, data] : nodes)
        (out << point.vPosition << point.vPosIn << point.vPosOut).U32(AddBlock(blocks, data));
    // The block array comes before the nodes in the chunk, but is complete only once the loop has
    // gone through them all.
    return {kCMChunkType_GO_Spline,
            {DWParamBlockArray(blocks), DWChunk(kCMChunkType_GO_Nodes, out)}};
}

DWChunk DWGraph::Chunk() const
{
    // The total stands ahead of the first node, so the links are counted in a pass of their own.
    size_t uiLinkCount = 0;
    for (const Node& node : nodes)
        uiLinkCount += node.links.size();

    std::vector<DWParamBlock> blocks;
    DWBytes out;
    out.U32(nodes.size()).U32(uiLinkCount);
    for (const Node& node : nodes) {
        // Nodes and links share one block array, and a node's data is added before that of its
        // links. If the first node has data and so does the second of its two links, they get 0,
        // kNone and 1.
        out.U32(DWNameCRC(node.name)).U32(AddBlock(blocks, node.data)).U32(node.links.size());
        // Translation first, then axes: the reverse of the base record in Assemble.
        out.U32(node.uiCustomValue) << node.local.Trans() << node.local.GetAxes();
        for (const Link& link : node.links)
            out.U32(link.uiTo).U32(AddBlock(blocks, link.data));
    }
    return {kCMChunkType_GO_Graph,
            {DWParamBlockArray(blocks), DWChunk(kCMChunkType_GO_Nodes, out)}};
}
