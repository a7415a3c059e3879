/*
 * Finds the GL texture and sampler for a texture object, and keeps both for later draws. Bind
 * first looks for a frame-buffer copy made to the object's address, then for a decoded image,
 * which it makes from memory if there is none or its bytes have changed. The leases of the memory
 * watch decide whether a copy or an image still stands. Replaced textures and targets go to spare
 * lists for reuse, and EndFrame counts the frames by which ages are judged and sweeps out what is
 * stale.
 */
#include "Platform/GX/GXTextureCache.h"

#include "Platform/Assert.h"
#include "Platform/GX/GX.h"
#include "Platform/GX/GXReport.h"
#include "Platform/GX/GXTexels.h"

#include <algorithm>

namespace {

/// Mesa's software renderer takes many times as long over such a texel, and the frame rate is
/// worth more than the sharpness.
bool CanAffordAnisotropy()
{
    // Asks the current GL context, so one must be current when the cache is constructed.
    const std::string_view renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") &&
           !renderer.starts_with("llvmpipe");
}

bool UsesMipMaps(const GXTexObj& texture)
{
    // With another minifying filter the texture counts as having one level, both when it is
    // decoded and when its sampler is made.
    return texture.bMipMap && texture.minFilter == GX_LIN_MIP_LIN;
}

bool IsExtentSound(u32 uiExtent)
{
    return uiExtent >= 1 && uiExtent <= kGXMaxTextureSize;
}

} // namespace

GXTextureCache::GXTextureCache(GXMemoryWatch& watch)
    : mWatch(watch), mbAnisotropy(CanAffordAnisotropy())
{
}

bool GXTextureCache::Bind(const GXTexObj& texture, u32 uiMap)
{
    BUAssert(uiMap < GX_MAX_TEXMAP);
    const GLuint uiTexture = FindTexture(texture);
    if (uiTexture == 0)
        return false;
    glActiveTexture(GL_TEXTURE0 + uiMap);
    glBindTexture(GL_TEXTURE_2D, uiTexture);
    // A sampler object overrides the texture's own parameters, so one image can be drawn with
    // different filters and wraps without another upload.
    glBindSampler(uiMap, FindSampler(texture));
    return true;
}

GLuint GXTextureCache::FindTexture(const GXTexObj& texture)
{
    // A standing copy is matched by address alone; the object's size and format play no part. Once
    // its memory has changed, the texels there count instead.
    const auto copy = mCopies.find(texture.pTexels);
    if (copy != mCopies.end() && mWatch.IsUnchanged(copy->second.lease))
        return copy->second.target.mTexture;

    const u16 uiLevelCount = LevelCountOf(texture);
    if (uiLevelCount == 0) {
        GXRefuse("a draw samples a texture of an impossible size or format");
        return 0;
    }
    return FindImage(
        {texture.pTexels, texture.uiWidth, texture.uiHeight, u16(texture.format), uiLevelCount});
}

u16 GXTextureCache::LevelCountOf(const GXTexObj& texture)
{
    if (!IsExtentSound(texture.uiWidth) || !IsExtentSound(texture.uiHeight) ||
        GXGetTileShape(texture.format).uiBytes == 0)
        return 0;
    const u32 uiFullCount = GXGetFullLevelCount(texture.uiWidth, texture.uiHeight);
    // The object may ask for more levels than its size has: 64 by 16 with uiMaxLod 10 gives
    // min(11, 7) = 7.
    return UsesMipMaps(texture) ? std::min(texture.uiMaxLod + 1u, uiFullCount) : 1;
}

u64 GXTextureCache::GetVersion(const GXTexObj& texture)
{
    // A copy's version follows the bytes it was made to, whether or not it still stands, so
    // overwriting them shows as a change too.
    if (const auto copy = mCopies.find(texture.pTexels); copy != mCopies.end())
        return mWatch.ChangedAt(copy->second.lease.bytes);
    const u16 uiLevelCount = LevelCountOf(texture);
    if (uiLevelCount == 0)
        return 0;
    const u32 uiSize =
        GXGetTexBufferSize(texture.uiWidth, texture.uiHeight, texture.format, true, uiLevelCount);
    // Where FindImage refuses a texture that is partly unreadable, this watches as much of it as
    // can be read.
    const GXBytes texels(static_cast<const u8*>(texture.pTexels),
                         GXReadableSize(texture.pTexels, uiSize));
    // Watched from now on, so that a change before the next capture is noted.
    (void)mWatch.Watch(texels);
    return mWatch.ChangedAt(texels);
}

bool GXTextureCache::HoldsCopy(const void* pDestination)
{
    // Matches the start of a copy's destination; an address further inside it finds nothing.
    const auto copy = mCopies.find(pDestination);
    return copy != mCopies.end() && mWatch.IsUnchanged(copy->second.lease);
}

GLuint GXTextureCache::FindImage(const ImageKey& key)
{
    auto place = mImages.find(key);
    // The key holds the address and shape but not the contents, so a found image counts only while
    // its lease stands.
    if (place == mImages.end() || !mWatch.IsUnchanged(place->second.lease)) {
        const u32 uiSize = GXGetTexBufferSize(key.uiWidth, key.uiHeight, GXTexFmt(key.uiFormat),
                                              true, key.uiLevelCount);
        // Checked before the old entry is touched, so a refusal leaves the map as it was.
        if (GXReadableSize(key.pTexels, uiSize) < uiSize) {
            GXRefuse("a draw samples a texture that does not lie in memory");
            return 0;
        }
        // Not into the old texture, because writing to it would wait for the draws that use it:
        // a picture that changes every frame, as a movie's does, goes round a few of them.
        if (place != mImages.end())
            mSpareImages.push_back({std::move(place->second.texture), key.uiWidth, key.uiHeight,
                                    key.uiLevelCount, place->second.age});
        // The old texture joined the spares with the age of its last draw, so it is not handed
        // straight back if that was recent.
        auto [texture, bHasStorage] = TakeSpareImage(key);
        const GXBytes texels(static_cast<const u8*>(key.pTexels), uiSize);
        // Watched before Upload reads the texels, so that no change can slip in between reading
        // and watching.
        Image image = {.texture = std::move(texture), .lease = mWatch.Watch(texels)};
        place = mImages.insert_or_assign(key, std::move(image)).first;
        Upload(place->second, key, bHasStorage);
    }
    // Renewed on every use, not just on decoding, since EndFrame drops images by the time since
    // their last draw.
    place->second.age = {muiFrame};
    return place->second.texture;
}

std::pair<GLTexture, bool> GXTextureCache::TakeSpareImage(const ImageKey& key)
{
    // The texel format need not match, because every image is stored as GL_RGBA8; size and level
    // count must, because the storage is refilled in place.
    const auto spare = std::ranges::find_if(mSpareImages, [&](const SpareImage& candidate) {
        return candidate.uiWidth == key.uiWidth && candidate.uiHeight == key.uiHeight &&
               candidate.uiLevelCount == key.uiLevelCount && !candidate.age.IsRecent(muiFrame);
    });
    if (spare == mSpareImages.end())
        return {GLTexture(), false};
    GLTexture texture = std::move(spare->texture);
    mSpareImages.erase(spare);
    return {std::move(texture), true};
}

void GXTextureCache::Upload(Image& image, const ImageKey& key, bool bHasStorage)
{
    // FindImage leased every level's texels, so the decoder stays inside them.
    BUAssert(image.lease.bytes.size() >= GXGetTexBufferSize(key.uiWidth, key.uiHeight,
                                                            GXTexFmt(key.uiFormat), true,
                                                            key.uiLevelCount));
    ++gGXCounters.uiTexturesDecoded;
    if (!bHasStorage)
        ++gGXCounters.uiTexturesCreated;
    // The buffer grows but does not shrink. Sized for the top level, it holds the smaller ones
    // too.
    mPixels.resize(std::max<size_t>(mPixels.size(), key.uiWidth * key.uiHeight));
    GLBeginTexture(image.texture, key.uiLevelCount);

    const auto format = GXTexFmt(key.uiFormat);
    const u8* pTexels = image.lease.bytes.data();
    for (u32 uiLevel = 0; uiLevel < key.uiLevelCount; ++uiLevel) {
        const u32 uiWidth = GXGetLevelExtent(key.uiWidth, uiLevel);
        const u32 uiHeight = GXGetLevelExtent(key.uiHeight, uiLevel);
        GXDecodeLevel(pTexels, uiWidth, uiHeight, format, mPixels.data());
        // Storage from a spare is overwritten; a new texture gets its storage along with its
        // pixels.
        if (bHasStorage)
            glTexSubImage2D(GL_TEXTURE_2D, uiLevel, 0, 0, uiWidth, uiHeight, GL_RGBA,
                            GL_UNSIGNED_BYTE, mPixels.data());
        else
            glTexImage2D(GL_TEXTURE_2D, uiLevel, GL_RGBA8, uiWidth, uiHeight, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, mPixels.data());
        // Levels lie back to back in whole tiles. For 16 by 16 texels of GX_TF_CMPR they take 128,
        // 32 and then 32 bytes again, though the third is just 4 by 4.
        pTexels += GXGetLevelSize(uiWidth, uiHeight, format);
    }
}

GLuint GXTextureCache::FindSampler(const GXTexObj& texture)
{
    // The key holds what the parameters below are set from, so a sampler is set up once and then
    // shared. uiMaxLod is absent because LevelCountOf already limits a decoded image's levels by
    // it.
    const SamplerKey key = {std::bit_cast<u32>(texture.fLodBias),
                            texture.wrapS,
                            texture.wrapT,
                            texture.minFilter != GX_NEAR,
                            texture.magFilter != GX_NEAR,
                            UsesMipMaps(texture),
                            texture.anisotropy,
                            texture.uiMinLod};
    const auto [place, bNew] = mSamplers.try_emplace(key);
    const GLuint uiSampler = place->second;
    if (!bNew)
        return uiSampler;

    const auto wrap = [](GXTexWrapMode mode) {
        return mode == GX_REPEAT ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    };
    const auto filter = [](bool bLinear) { return bLinear ? GL_LINEAR : GL_NEAREST; };
    glSamplerParameteri(uiSampler, GL_TEXTURE_WRAP_S, wrap(key.wrapS));
    glSamplerParameteri(uiSampler, GL_TEXTURE_WRAP_T, wrap(key.wrapT));
    glSamplerParameteri(uiSampler, GL_TEXTURE_MAG_FILTER, filter(key.bLinearMag));
    glSamplerParameteri(uiSampler, GL_TEXTURE_MIN_FILTER,
                        key.bMipMap ? GL_LINEAR_MIPMAP_LINEAR : filter(key.bLinearMin));
    glSamplerParameterf(uiSampler, GL_TEXTURE_MIN_LOD, key.uiMinLod);
    glSamplerParameterf(uiSampler, GL_TEXTURE_LOD_BIAS, texture.fLodBias);
    // The setting is a power of two: a value of 2 asks for 4 samples.
    if (mbAnisotropy)
        glSamplerParameterf(uiSampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, 1 << key.anisotropy);
    return uiSampler;
}

// The reference stays good until the next copy to the same address or until EndFrame drops the
// copy.
const GLTarget& GXTextureCache::TakeCopyTarget(GXBytes destination, u32 uiWidth, u32 uiHeight,
                                               GLChannels channels)
{
    // Taken out first, so that the emplace below finds the address free and TakeSpareTarget may
    // reuse this very target.
    if (auto old = mCopies.extract(destination.data()))
        mSpareTargets.push_back({std::move(old.mapped().target), {muiFrame}});

    mWatch.NoteChange(destination); // Ends whatever else stood for some of these bytes.
    // Watched after the change is noted; the other way round, the note would end the new lease as
    // well.
    Copy copy = {TakeSpareTarget(uiWidth, uiHeight, channels), mWatch.Watch(destination)};
    return mCopies.emplace(destination.data(), std::move(copy)).first->second.target;
}

GLTarget GXTextureCache::TakeSpareTarget(u32 uiWidth, u32 uiHeight, GLChannels channels)
{
    // Age is not asked here, unlike for spare images, so a copy repeated to one address can go on
    // using one target.
    const auto spare = std::ranges::find_if(mSpareTargets, [&](const SpareTarget& candidate) {
        const GLTarget& target = candidate.target;
        return target.muiWidth == uiWidth && target.muiHeight == uiHeight &&
               target.mChannels == channels;
    });
    if (spare == mSpareTargets.end())
        return {uiWidth, uiHeight, channels};

    GLTarget target = std::move(spare->target);
    mSpareTargets.erase(spare);
    return target;
}

void GXTextureCache::EndFrame()
{
    if (++muiFrame % GXAge::kSweepInterval != 0)
        return;

    for (auto place = mImages.begin(); place != mImages.end();) {
        Image& image = place->second;
        // An image whose memory changed is dropped here with its texture; it becomes a spare only
        // when FindImage replaces it.
        const bool bKeep = !image.age.IsForgotten(muiFrame) && mWatch.IsUnchanged(image.lease);
        place = bKeep ? std::next(place) : mImages.erase(place);
    }
    // A copy cannot be made again from memory, so it stays however long it goes unused.
    for (auto place = mCopies.begin(); place != mCopies.end();)
        place = mWatch.IsUnchanged(place->second.lease) ? std::next(place) : mCopies.erase(place);
    std::erase_if(mSpareTargets,
                  [&](const SpareTarget& spare) { return !spare.age.IsRecent(muiFrame); });
    // Kept over one sweep, long enough for the next picture of a steady stream to come.
    std::erase_if(mSpareImages, [&](const SpareImage& spare) {
        // The age counts from the last draw, not from when the texture became spare. The unsigned
        // difference stays right when the frame counter wraps.
        return muiFrame - spare.age.uiUsedInFrame > GXAge::kSweepInterval;
    });
}
