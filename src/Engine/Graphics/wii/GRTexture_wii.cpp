/*
 * Loads texels from a stream, or takes over ready ones, and builds the GX texture objects that
 * describe them. PreLoad stores the header; Load checks the chunk's size against it, LoadTexture
 * reads the texels, and PostLoad builds the objects. One allocation holds the main image and, for
 * some headers, a second one of the same width and height. An image has one object for each
 * addressing mode.
 */
#include "BaseUtils/Math/BUMath.h"
#include "Engine/Graphics/GRTexture.h"
#include "Engine/Loading/LDChunk.h"
#include "Platform/GX/GX.h"
#include "Platform/OS/OSCache.h"

#include <utility>

namespace {

constexpr u32 kMainImage = 0;
constexpr u32 kSecondImage = 1;

// Reads in stored order, height before width. Success is tested once at the end, so after a
// failure `out` may be partly filled.
bool Decode(BUByteReader& in, CMTextureHeaderWii& out)
{
    out.uiHeight = in.U32();
    out.uiWidth = in.U32();
    in.Skip(2);
    out.ui8Anisotropy = in.Read<CMWiiTextureFilterings_e>();
    out.ui8NumberMipMap = in.U8();
    out.uiTextureFormat = in.Read<CMWiiTextureFormats_e>();
    out.uiFirstTextureSize = in.U32();
    out.uiFlags = in.U32();
    in.Array(out.uiLightMapHue);
    out.uiLightMapPower = in.U8();
    out.fBumpScaleFactor = in.F32();
    return in.Ok();
}

/// False, leaving `out` alone, for a format that no header can name.
bool FindHeaderFormat(GXTexFmt format, CMWiiTextureFormats_e& out)
{
    // Runs the header's own mapping in reverse; where several header formats share a GPU format,
    // the lowest value wins.
    for (u32 i = kCMWiiTextureFormat_RGBA32; i <= kCMWiiTextureFormat_I8; ++i) {
        const CMTextureHeaderWii header = {.uiTextureFormat = CMWiiTextureFormats_e(i)};
        if (header.GetGXFormat() == format) {
            out = header.uiTextureFormat;
            return true;
        }
    }
    return false;
}

} // namespace

bool GRTextureImp::PreLoad(LDChunk& chunk, BUStream& stream)
{
    LDPayload in = chunk.ReadSubPayload(stream);
    CMTextureHeaderWii header;
    if (!Decode(in, header))
        return BUFail("a texture's header is cut short");
    // InitTexObjs casts this value to GXAnisotropy, so an unknown one must stop here.
    if (header.ui8Anisotropy >= kCMWiiTextureFiltering_Count)
        return BUFail("a texture asks for an unknown filter");

    mTexHeader = header;
    // Framebuffer copies cannot write CMPR.
    mbIsResolvable = GetGXTextureFormat() != GX_TF_CMPR;
    return true;
}

bool GRTextureImp::Load(const LDChunk& chunk, BUStream& stream, u64 uiBase, bool& bLowRes)
{
    const u64 uiSize = chunk.mChunk.uiSize;
    // An empty chunk succeeds and leaves any earlier texels and flags alone.
    if (uiSize == 0)
        return true;
    if (uiSize > chunk.Remaining(stream) || !std::in_range<u32>(uiSize))
        return BUFail("a texture's texels are cut short");
    if (!CheckDataSize(static_cast<u32>(uiSize)))
        return false;

    muiSrcDataSize = static_cast<u32>(uiSize);
    muiFlags = 0;
    // Kept relative to the base, so LoadTexture can also work from another one: position 5000 with
    // base 4096 gives 904.
    muiStreamOffset = stream.GetPos() - uiBase;
    return LoadTexture(stream, uiBase, bLowRes);
}

bool GRTextureImp::LoadTexture(BUStream& stream, u64 uiBase, bool& bLowRes)
{
    void* pTexels = BUAlloc(muiSrcDataSize, kTexelAlignment, kMemoryHeap_Custom);
    stream.SetPos(uiBase + muiStreamOffset, BUStream::kFromStart);
    if (stream.Read(pTexels, muiSrcDataSize) != muiSrcDataSize) {
        BUFree(pTexels);
        return BUFail("a texture's texels cannot be read");
    }
    // The GPU reads main memory, not the CPU's cache, so the texels are written back before use.
    DCFlushRange(pTexels, muiSrcDataSize);

    // The old texels are freed only after PostLoad has turned the texture objects to the new ones.
    void* pOldTexels = std::exchange(mpvTextureData, pTexels);
    PostLoad();
    BUFree(pOldTexels);
    bLowRes = false;
    return true;
}

void GRTextureImp::Unload()
{
    BUFree(std::exchange(mpvTextureData, nullptr));
}

GRTextureImp::Image GRTextureImp::GetMainImage() const
{
    // A count of 0 is taken as one level, the same as 1.
    const u8 uiLevelCount = BUMax<u8>(mTexHeader.ui8NumberMipMap, 1);
    return {0, GetGXTextureFormat(), uiLevelCount, mTexHeader.CanRepeat(), uiLevelCount > 1};
}

// The format is tested before the flags, and the first match wins. `out` is untouched when there
// is no second image.
bool GRTextureImp::GetSecondImage(Image& out) const
{
    const Image main = GetMainImage();
    const u32 uiOffset = mTexHeader.uiFirstTextureSize;
    if (mTexHeader.uiTextureFormat == kCMWiiTextureFormat_CMPR_A)
        out = {uiOffset, GX_TF_I8, main.uiLevelCount, main.bRepeats, main.bMipMapped};
    else if (mTexHeader.uiFlags & kCMWiiTextureFlag_SecondSameFormat)
        // Sampled at its top level only, though described as mipmapped as the main image is.
        out = {uiOffset, main.format, 1, false, main.bMipMapped};
    else if (mTexHeader.uiFlags & kCMWiiTextureFlag_SecondIA8)
        out = {uiOffset, GX_TF_IA8, 1, main.bRepeats, false};
    else if (mTexHeader.uiFlags & kCMWiiTextureFlag_SecondRGBA8)
        out = {uiOffset, GX_TF_RGBA8, 1, false, false};
    else
        return false;
    return true;
}

bool GRTextureImp::CheckDataSize(u32 uiSize) const
{
    const u32 uiWidth = mTexHeader.uiWidth;
    const u32 uiHeight = mTexHeader.uiHeight;
    if (BUMin(uiWidth, uiHeight) == 0 || BUMax(uiWidth, uiHeight) > kMaxSize)
        return BUFail("a texture's size is not one that the GPU can sample");

    const auto fits = [&](const Image& image) {
        // Held in 64 bits, so that a large offset from the header cannot wrap round and pass the
        // test.
        const u64 uiImageSize = GXGetTexBufferSize(uiWidth, uiHeight, image.format,
                                                   image.uiLevelCount > 1, image.uiLevelCount);
        return image.uiOffset + uiImageSize <= uiSize;
    };
    Image second;
    if (!fits(GetMainImage()) || (GetSecondImage(second) && !fits(second)))
        return BUFail("a texture has fewer texels than its header describes");
    return true;
}

void GRTextureImp::InitTexObjs(u32 uiImage, const Image& image)
{
    const bool bMipMap = image.uiLevelCount > 1;
    // Anisotropy goes only with mipmaps, whose trilinear filter it needs. The top LOD below is the
    // count less 1, so 4 levels give 3.
    const GXAnisotropy anisotropy = bMipMap ? GXAnisotropy(mTexHeader.ui8Anisotropy) : GX_ANISO_1;
    const auto init = [&](TextureAdressings_e eAddressing, GXTexWrapMode wrap) {
        GXTexObj* pTexObj = &mppTexObjs[uiImage][eAddressing];
        GXInitTexObj(pTexObj, static_cast<u8*>(mpvTextureData) + image.uiOffset, mTexHeader.uiWidth,
                     mTexHeader.uiHeight, image.format, wrap, wrap, image.bMipMapped);
        GXInitTexObjLOD(pTexObj, bMipMap ? GX_LIN_MIP_LIN : GX_LINEAR, GX_LINEAR, 0.0f,
                        static_cast<float>(image.uiLevelCount - 1), 0.0f, false,
                        anisotropy != GX_ANISO_1, anisotropy);
    };
    if (image.bRepeats)
        init(kTextureAdressing_Repeat, GX_REPEAT);
    init(kTextureAdressing_Clamp, GX_CLAMP);
}

void GRTextureImp::PostLoad()
{
    InitTexObjs(kMainImage, GetMainImage());

    // Whatever the second image lacks falls back to the main one.
    for (u32 i = 0; i < kTextureAdressing_Count; ++i)
        mppTexObjs[kSecondImage][i] = mppTexObjs[kMainImage][i];
    // Runs after the copy: InitTexObjs leaves the Repeat slot alone for an image that cannot
    // repeat, and the main image's object then stays there.
    if (Image second; GetSecondImage(second))
        InitTexObjs(kSecondImage, second);

    muiFlags |= kGRTextureFlag_Ready | kGRTextureFlag_Changed;
}

// Repeating needs sides that are powers of two: 256 by 128 sets the flag, 640 by 480 clears it.
void GRTextureImp::SetSize(u32 uiWidth, u32 uiHeight)
{
    mTexHeader.uiWidth = uiWidth;
    mTexHeader.uiHeight = uiHeight;
    mTexHeader.uiFlags &= ~kCMWiiTextureFlag_CanRepeat;
    if (BUIsPow2(uiWidth) && BUIsPow2(uiHeight))
        mTexHeader.uiFlags |= kCMWiiTextureFlag_CanRepeat;
}

// Takes ownership: Unload or a later LoadTexture passes the pointer to BUFree. pTexObjs must hold
// one object for each addressing mode.
void GRTextureImp::SetNativeTexture(void* pvTextureData, u32 uiSrcDataSize, u32 uiWidth,
                                    u32 uiHeight, u32 uiFlags, u32 uiImage,
                                    const GXTexObj* pTexObjs)
{
    // The same pointer may be passed again, for instance with a new size, and must then not be
    // freed.
    if (pvTextureData != mpvTextureData)
        Unload();
    mpvTextureData = pvTextureData;
    muiSrcDataSize = uiSrcDataSize;
    SetSize(uiWidth, uiHeight);
    for (u32 i = 0; i < kTextureAdressing_Count; ++i)
        mppTexObjs[uiImage][i] = pTexObjs[i];
    muiFlags = uiFlags | kGRTextureFlag_Ready | kGRTextureFlag_Changed;

    const GXTexFmt format = GXGetTexObjFmt(pTexObjs);
    mbIsResolvable = FindHeaderFormat(format, mTexHeader.uiTextureFormat) && format != GX_TF_CMPR;
    mTexHeader.ui8NumberMipMap = 1;
}

// Describes the existing memory anew without checking its size, so it must already be large
// enough.
void GRTextureImp::SetRenderTargetSize(u32 uiWidth, u32 uiHeight)
{
    SetSize(uiWidth, uiHeight);
    InitTexObjs(kMainImage, {0, GetGXTextureFormat(), 1, mTexHeader.CanRepeat(), false});
    muiFlags |= kGRTextureFlag_Changed;
}
