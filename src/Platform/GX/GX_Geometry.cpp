// The calls that describe vertices and take them to the screen.

#include "Platform/Assert.h"
#include "Platform/GX/GXHash.h"
#include "Platform/GX/GXMemoryWatch.h"
#include "Platform/GX/GXState.h"

#include <algorithm>

namespace {

void LoadRows(u32 uiFirstRow, const float matrix[][4], u32 uiCount)
{
    // The callers turn away ids without rows of their own.
    BUAssert(uiFirstRow + uiCount <= kRow_Count);
    // The copy is raw, so a GXRow must stay exactly four floats without padding, like a row of the
    // source matrix.
    std::memcpy(&GXChangeState().rows[uiFirstRow], matrix, uiCount * sizeof(GXRow));
}

/// Has no components if the attribute cannot be stored in that way.
GXValueFormat MakeValueFormat(u32 uiSlot, GXCompCnt count, GXCompType type, u8 uiFractionBits)
{
    constexpr u8 kMaxFractionBits = 31;
    // Colours have a single accepted form, four bytes, whatever count the caller gives; the other
    // types yield the empty format.
    if (uiSlot == kSlot_Color0 || uiSlot == kSlot_Color1)
        return type == GX_RGBA8 ? GXValueFormat{4, type} : GXValueFormat{};
    // The limit on fraction bits holds for floats and normals as well, though neither takes its
    // scale from the caller's number.
    if ((type != GX_S8 && type != GX_S16 && type != GX_F32) || uiFractionBits > kMaxFractionBits)
        return {};
    // Normals have a fixed scale and ignore the caller's: with 6 bits a byte of 64 means 1.0, with
    // 14 bits a short of 16384 does.
    if (uiSlot == kSlot_Normal)
        return {3, type, u8(type == GX_S8 ? 6 : 14)};
    return {u8(uiSlot == kSlot_Position && count == GX_POS_XYZ ? 3 : 2), type, uiFractionBits};
}

} // namespace

void GXClearVtxDesc()
{
    // The types and the shader's attribute mask describe the same thing and must be cleared
    // together. The formats and arrays stay as they were.
    GXState& state = GXChangeState();
    state.layout.types = {};
    state.ChangeShader().uiAttributes = 0;
}

void GXSetVtxDesc(GXAttr attribute, GXAttrType type)
{
    const u32 uiSlot = GXSlotOf(attribute);
    // kSlot_Count marks an attribute that has no slot. A matrix index can only be absent or
    // direct, while the others may also be indexed.
    if (uiSlot == kSlot_Count || type > (uiSlot == kSlot_Matrix ? GX_DIRECT : GX_INDEX16))
        return;

    GXState& state = GXChangeState();
    state.layout.types[uiSlot] = type;
    u16& uiAttributes = state.ChangeShader().uiAttributes;
    // Clears the slot's bit, then sets it again if the attribute is present, so the mask mirrors
    // layout.types. For slot 2 the bit is 1 << 2, or 4, and GX_NONE leaves it at 0.
    uiAttributes = (uiAttributes & ~(1 << uiSlot)) | (type != GX_NONE) << uiSlot;
}

void GXSetVtxAttrFmt(GXVtxFmt format, GXAttr attribute, GXCompCnt count, GXCompType type,
                     u8 uiFractionBits)
{
    const u32 uiSlot = GXSlotOf(attribute);
    if (format >= GX_MAX_VTXFMT || uiSlot == kSlot_Count)
        return;

    GXVertexLayout& layout = GXChangeState().layout;
    // A combination that cannot be stored still overwrites the entry, with an empty format, so the
    // previous one does not stay in force by accident.
    layout.formats[format][uiSlot] = MakeValueFormat(uiSlot, count, type, uiFractionBits);
    // The hash covers the whole table, so it has to be taken anew after each change to any entry.
    layout.uiFormatsHash = GXByBytes()(layout.formats);
}

void GXSetArray(GXAttr attribute, const void* pBase, u8 uiStride, u32 uiSize)
{
    // Only the address is kept, so the caller's data must outlive the drawing that uses it. The
    // size recorded is what GXReadableSize returns, not the caller's figure.
    if (const u32 uiSlot = GXSlotOf(attribute); uiSlot != kSlot_Count)
        GXChangeState().arrays[uiSlot] = {static_cast<const u8*>(pBase),
                                          u32(GXReadableSize(pBase, uiSize)), uiStride};
}

void GXSetProjection(const float m[4][4], GXProjectionType type)
{
    // The GPU has room for six of the sixteen elements.
    const bool bPerspective = type == GX_PERSPECTIVE;
    GXRow* const pRows = GXChangeState().ChangeRaster().projection;
    // A perspective matrix has its off-centre term in the third column, where it scales with z; an
    // orthographic one has its shift in the fourth. The elements left out are taken as zero.
    pRows[0] = bPerspective ? GXRow{m[0][0], 0, m[0][2], 0} : GXRow{m[0][0], 0, 0, m[0][3]};
    pRows[1] = bPerspective ? GXRow{0, m[1][1], m[1][2], 0} : GXRow{0, m[1][1], 0, m[1][3]};
    pRows[2] = {0, 0, m[2][2], m[2][3]};
    // This row makes w: -z for perspective, so that the later division shrinks distant points, and
    // a constant 1 for orthographic.
    pRows[3] = bPerspective ? GXRow{0, 0, -1, 0} : GXRow{0, 0, 0, 1};
}

void C_MTXOrtho(float matrix[4][4], float fTop, float fBottom, float fLeft, float fRight,
                float fNear, float fFar)
{
    // These are divisors, so opposite edges must differ.
    const float fWidth = fRight - fLeft, fHeight = fTop - fBottom, fDepth = fFar - fNear;
    // With left 0 and right 640, x = 0 lands on -1 and x = 640 on 1. Depth runs from -1 at the
    // near plane to 0 at the far one: z = -fNear gives (fNear - fFar) / fDepth.
    const float result[4][4] = {{2 / fWidth, 0, 0, -(fRight + fLeft) / fWidth},
                                {0, 2 / fHeight, 0, -(fTop + fBottom) / fHeight},
                                {0, 0, -1 / fDepth, -fFar / fDepth},
                                {0, 0, 0, 1}};
    std::memcpy(matrix, result, sizeof(result));
}

void GXLoadPosMtxImm(const float matrix[3][4], u32 uiId)
{
    // An id counts rows, not matrices: GX_PNMTX1 is 3 and fills rows 3 to 5 of the block.
    if (uiId <= GX_PNMTX9)
        LoadRows(kRow_Matrices + uiId, matrix, 3);
}

void GXLoadNrmMtxImm(const float matrix[3][4], u32 uiId)
{
    // Normal matrices have a block of their own under the same ids, so loading one never disturbs
    // the position matrix of that id.
    if (uiId <= GX_PNMTX9)
        LoadRows(kRow_NormalMatrices + uiId, matrix, 3);
}

void GXLoadTexMtxImm(const float matrix[][4], u32 uiId, GXTexMtxType type)
{
    // The identity ids have no rows to fill and are refused. A 2x4 matrix writes two rows and
    // leaves the third as it was.
    if (uiId <= GX_TEXMTX9 || (uiId >= GX_PTTEXMTX0 && uiId < GX_PTIDENTITY))
        LoadRows(kRow_Matrices + uiId, matrix, type == GX_MTX2x4 ? 2 : 3);
}

void GXSetCurrentMtx(u32 uiId)
{
    if (uiId <= GX_PNMTX9)
        GXChangeState().uiCurrentMatrix = uiId;
}

void GXSetViewport(float fLeft, float fTop, float fWidth, float fHeight, float fNear, float fFar)
{
    GXChangeState().ChangeRaster().viewport = {fLeft, fTop, fWidth, fHeight, fNear, fFar};
}

void GXSetZScaleOffset(float fScale, float fOffset)
{
    GXRasterState& raster = GXChangeState().ChangeRaster();
    raster.fDepthScale = fScale;
    raster.fDepthOffset = fOffset;
}

void GXSetScissor(u32 uiLeft, u32 uiTop, u32 uiWidth, u32 uiHeight)
{
    // The limit comes before the conversion, so a huge unsigned value cannot turn into a negative
    // one.
    const auto limit = [](u32 uiValue) { return s32(std::min(uiValue, kGXFrameWidth)); };
    GXChangeState().ChangeRaster().scissor = {limit(uiLeft), limit(uiTop), limit(uiWidth),
                                              limit(uiHeight)};
}

void GXSetClipMode(GXClipMode mode)
{
    GXChangeState().ChangeRaster().bClip = mode == GX_CLIP_ENABLE;
}

void GXSetCullMode(GXCullMode mode)
{
    GXChangeState().ChangeRaster().cullMode = mode;
}

void GXSetLineWidth(u8 uiWidth, GXTexOffset /*offset*/)
{
    // Widths come in sixths of a pixel: 12 gives 2.0, and anything below 6, zero included, is
    // drawn one pixel wide.
    GXChangeState().ChangeRaster().fLineWidth = std::max(uiWidth / 6.0f, 1.0f);
}
