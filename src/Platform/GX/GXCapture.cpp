/*
 * Writes drawing work down as bytes and reduces them to a digest, so that two captures can be
 * compared without drawing either. Between Begin and End, commands, draws, copies and fills append
 * to one buffer in the order they come, and End hashes the whole of it. Order counts twice: the
 * same records in another order make other bytes, and a texture is weighed differently once a copy
 * to its address has been recorded. A spoiled capture must still be ended, but yields no digest.
 */
#include "Platform/GX/GXCapture.h"

#include "Platform/Assert.h"
#include "Platform/GX/GXMesh.h"
#include "Platform/GX/GXReport.h"
#include "Platform/GX/GXShaderCache.h"
#include "Platform/GX/GXTextureCache.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// Opens each record, so that records of different kinds stay apart even if their fields hold the
// same bytes.
enum Tag_e : u8 { kTag_Commands, kTag_Draw, kTag_Copy, kTag_Fill };

/// A second hash of the bytes, of another family than the standard library's, so that the two
/// together make a digest of 128 bits.
u64 MixWords(std::span<const u8> bytes)
{
    // The multiplier is odd, so each step of mix can be undone: two different words mixed into the
    // same hash cannot give the same result. The shift is needed because a product carries changes
    // only towards the higher bits.
    constexpr u64 kMultiplier = 0xFF51AFD7ED558CCDull;
    u64 uiHash = 0x9E3779B97F4A7C15ull ^ bytes.size();
    const auto mix = [&](u64 uiWord) {
        uiHash = (uiHash ^ uiWord) * kMultiplier;
        uiHash ^= uiHash >> 32;
    };
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        u64 uiWord;
        std::memcpy(&uiWord, bytes.data() + i, 8);
        mix(uiWord);
    }
    // Of 13 bytes, the loop takes eight and the other five land here, padded with zeros. The
    // length in the starting value tells padding from real zeros.
    u64 uiTail = 0;
    // An empty span may hold a null pointer, which memcpy must not be given even for no bytes.
    if (i < bytes.size())
        std::memcpy(&uiTail, bytes.data() + i, bytes.size() - i);
    mix(uiTail);
    return uiHash;
}

} // namespace

template <class T>
void GXCapture::Add(const T& value)
{
    // Padding has no fixed value, so a type with padding could give equal objects different
    // digests. Floats are weighed by their bytes, so 0.0 and -0.0 differ; a pointer adds its
    // address, not what it points to.
    static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_pointer_v<T> ||
                  std::has_unique_object_representations_v<T>);
    const auto* pBytes = reinterpret_cast<const u8*>(&value);
    mBytes.insert(mBytes.end(), pBytes, pBytes + sizeof(T));
}

void GXCapture::AddRow(const GXRow& row)
{
    for (const float f : row)
        Add(f);
}

void GXCapture::Begin(const GXState& state)
{
    BUAssert(!mbOpen);
    mbOpen = true;
    mbSpoiled = false;
    mBytes.clear();
    mCopiedTo.clear();
    // Commands still change the device's state while they are weighed, so the device needs this
    // copy to go back to before it makes the calls again.
    mStateAtBegin = state;
    muiRefusalsAtBegin = gGXCounters.uiRefusals;
}

std::optional<GXDigest> GXCapture::End()
{
    BUAssert(mbOpen);
    mbOpen = false;
    if (mbSpoiled)
        return std::nullopt;
    // std::hash need only agree with itself within one run of the program, so digests must not be
    // kept for a later run.
    const std::string_view bytes(reinterpret_cast<const char*>(mBytes.data()), mBytes.size());
    return GXDigest{std::hash<std::string_view>()(bytes), MixWords(mBytes)};
}

void GXCapture::AddCommands(GXBytes bytes)
{
    Add(kTag_Commands);
    // The length goes first, so that the end of these bytes cannot be confused with the start of
    // the next record.
    Add(bytes.size());
    mBytes.insert(mBytes.end(), bytes.begin(), bytes.end());
}

// The rows must be up to date before the call, as CaptureDraw sees to with the coordinate scales
// and current matrices: they are weighed as they stand.
void GXCapture::AddDraw(const GXCommand& command, const GXState& state, const GXMesh& mesh,
                        const GXProgram& program, GXTextureCache& textures)
{
    Add(kTag_Draw);
    Add(command.eKind);
    Add(command.uiFirst);
    Add(command.uiSecond);

    // The vertices: how they are laid out and what was read of each array. Where an array lies
    // and how far it reaches do not matter, only what it holds where the indices point.
    Add(mesh.IsSound());
    for (const GXBytes& bytes : mesh.GetBytesRead()) {
        Add(bytes.size());
        mBytes.insert(mBytes.end(), bytes.begin(), bytes.end());
    }
    for (u32 uiSlot = 0; uiSlot < kSlot_Count; ++uiSlot) {
        Add(state.layout.types[uiSlot]);
        if (state.layout.IsIndexed(uiSlot))
            Add(state.arrays[uiSlot].uiStride);
        for (const auto& formats : state.layout.formats) {
            Add(formats[uiSlot].uiComponents);
            Add(formats[uiSlot].type);
            Add(formats[uiSlot].uiFractionBits);
        }
    }

    Add(state.shader);
    AddRaster(state.raster);
    // Of the table, the rows that the program reads; the projection's are the raster state's.
    program.ForEachRow([&](u32 uiRow) {
        if (uiRow >= kRow_Projection && uiRow < kRow_CurrentMatrix)
            return;
        // The number goes in with the values, so that equal values in different rows do not look
        // alike.
        Add(uiRow);
        AddRow(state.rows[uiRow]);
    });
    for (u32 uiMap = 0; uiMap < GX_MAX_TEXMAP; ++uiMap) {
        if (program.GetMaps() >> uiMap & 1)
            AddTexture(state.textures[uiMap], textures);
    }
}

// The fields are listed by hand. One added to the raster state must be added here too, or captures
// that differ only in it would share a digest.
void GXCapture::AddRaster(const GXRasterState& raster)
{
    for (const GXRow& row : raster.projection)
        AddRow(row);
    const auto& viewport = raster.viewport;
    for (const float f :
         {viewport.fLeft, viewport.fTop, viewport.fWidth, viewport.fHeight, viewport.fNear,
          viewport.fFar, raster.fDepthScale, raster.fDepthOffset, raster.fLineWidth})
        Add(f);
    for (const s32 i :
         {raster.scissor.iLeft, raster.scissor.iTop, raster.scissor.iWidth, raster.scissor.iHeight})
        Add(i);
    Add(raster.cullMode);
    Add(raster.depthCompare);
    Add(raster.blendMode);
    Add(raster.sourceFactor);
    Add(raster.destinationFactor);
    Add(raster.pixelFormat);
    for (const bool b : {raster.bClip, raster.bDepthTest, raster.bDepthWrite, raster.bColorWrite,
                         raster.bAlphaWrite, raster.bConstantAlpha})
        Add(b);
}

void GXCapture::AddTexture(const GXTexObj& texture, GXTextureCache& textures)
{
    Add(texture.pTexels);
    Add(texture.uiWidth);
    Add(texture.uiHeight);
    Add(texture.format);
    Add(texture.wrapS);
    Add(texture.wrapT);
    Add(texture.minFilter);
    Add(texture.magFilter);
    Add(texture.anisotropy);
    Add(texture.bMipMap);
    Add(texture.uiMinLod);
    Add(texture.uiMaxLod);
    Add(texture.fLodBias);
    // A copy made in this capture holds what the commands before it drew, which are weighed
    // already; any other texels are known by when their memory last changed.
    const bool bOwnCopy = std::ranges::find(mCopiedTo, texture.pTexels) != mCopiedTo.end();
    // Tells whether a version follows. An own copy has not been carried out yet, so a version
    // would speak of the texels it is going to replace.
    Add(bOwnCopy);
    if (!bOwnCopy)
        Add(textures.GetVersion(texture));
}

void GXCapture::AddCopy(const void* pDestination, bool bClear, const GXCopyState& copy,
                        bool bHasAlpha)
{
    Add(kTag_Copy);
    Add(pDestination);
    Add(bClear);
    Add(bHasAlpha);
    Add(copy.clearColor);
    Add(copy.uiClearDepth);
    Add(copy.fGain);
    for (const GXRect& rect : {copy.displaySource, copy.textureSource}) {
        for (const s32 i : {rect.iLeft, rect.iTop, rect.iWidth, rect.iHeight})
            Add(i);
    }
    Add(copy.uiWidth);
    Add(copy.uiHeight);
    Add(copy.format);
    Add(copy.bHalve);
    // No area means the whole texture: a 64 by 32 copy without one is weighed as {0, 0, 64, 32},
    // the same as if that area had been given.
    const GXRect area = copy.destinationArea.value_or(GXRect{0, 0, copy.uiWidth, copy.uiHeight});
    for (const s32 i : {area.iLeft, area.iTop, area.iWidth, area.iHeight})
        Add(i);
    mCopiedTo.push_back(pDestination);
}

void GXCapture::AddFill(const GXRect& rect, GXColor color, u32 uiDepth)
{
    Add(kTag_Fill);
    for (const s32 i : {rect.iLeft, rect.iTop, rect.iWidth, rect.iHeight})
        Add(i);
    Add(color);
    Add(uiDepth);
}
