/*
 * Builds the banner file: a header with flags, icon speeds and two texts, then the texels of the
 * picture and the icons. Describe comes first and stores handles, flags and texts; GetFileLength
 * and BuildFile work from these. The textures are looked up during BuildFile, so they must be in
 * memory then. IsSound judges an existing file by its length and first bytes.
 */
#include "Engine/SaveGame/wii/SGBanner_wii.h"

#include "Engine/GameLogic/common/GLAPIString.h"
#include "Engine/Graphics/GRTexture.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/Resources/RZTexture.h"
#include "Platform/BigEndian.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr u32 kSignature = 0x5749424E; // "WIBN"
constexpr u32 kFlagsOffset = 4;
constexpr u32 kSpeedsOffset = 8;
constexpr u32 kCommentsOffset = 32;
// The two texts of 32 two-byte units start at 32, so they end at 32 + 128 = 160.
constexpr u32 kPictureOffset = 160;
constexpr u32 kPictureSize = 24576;
constexpr u32 kIconsOffset = kPictureOffset + kPictureSize;
constexpr u32 kIconSize = 4608;
constexpr u32 kImageAlignment = 64;

constexpr u32 kFlag_NoCopy = 0x1;
constexpr u32 kFlag_Bounce = 0x10;
constexpr u32 kSpeedBits = 2;
constexpr u32 kSlowestSpeed = 2;

bool CopyTexels(ResourceHandle hTexture, std::span<u8> dest)
{
    RZTexture* pResource = RZFromHandle<RZTexture>(hTexture);
    const GRTexture* pTexture = pResource ? pResource->GetTexture() : nullptr;
    if (!pTexture || !pTexture->mpvTextureData)
        return false;
    // Copies no more than the texture has or the destination can hold.
    std::memcpy(dest.data(), pTexture->mpvTextureData,
                std::min<size_t>(dest.size(), pTexture->muiSrcDataSize));
    return true;
}

} // namespace

bool SGBanner::Describe(const WIISaveBannerInfo& info)
{
    muiBannerRezId = info.hBannerTexId;
    muiBannerFlags = (info.bAllowCopy ? 0 : kFlag_NoCopy) |
                     (info.uiAnimType == info.kAnimType_Bounce ? kFlag_Bounce : 0);
    muiIconSpeeds = 0;
    muiNbBannerIcons = 0;
    // The first invalid handle ends the list; icons after it are not used.
    for (u32 i = 0; i < info.kMaxIcons && info.hIconsTexId[i] != kResourceHandleInvalid; ++i) {
        muiIconsRezId[muiNbBannerIcons++] = info.hIconsTexId[i];
        // Speeds 0 to 2 are stored as 1 to 3, two bits an icon, and 0 is left for an absent one.
        // Speeds 2 and 0 give 3 | 1 << 2 = 7.
        muiIconSpeeds |= (std::min(info.uiIconsSpeeds[i], kSlowestSpeed) + 1) << kSpeedBits * i;
    }
    // An older module's record ends before the texts.
    return info.uiSizeof != sizeof(info) || ReadComments(info);
}

bool SGBanner::ReadComments(const WIISaveBannerInfo& info)
{
    std::memset(mzComments, 0, sizeof(mzComments));
    const std::u16string_view title = GLAPIString::GetLocalizedString(info.hTitleTextId, 0);
    const std::u16string_view comment = GLAPIString::GetLocalizedString(info.hCommentTextId, 0);
    if (title.empty())
        return false;
    if (title.size() < kCommentLength)
        std::ranges::copy(title, mzComments[0]);
    // At most 31 units are copied, so the cleared array keeps a closing zero.
    if (comment.size() < kCommentLength)
        std::ranges::copy(comment, mzComments[1]);
    return true;
}

bool SGBanner::IsSound(u32 uiLength, std::span<const u8> head)
{
    constexpr u32 kMaxIcons = 8;
    // The first test keeps the subtraction from wrapping. Lengths run from 24736 without icons to
    // 61600 with eight.
    const bool bLength = uiLength >= kIconsOffset && (uiLength - kIconsOffset) % kIconSize == 0 &&
                         (uiLength - kIconsOffset) / kIconSize <= kMaxIcons;
    return bLength && head.size() >= kHeadLength && LoadBigEndian<u32>(head.data()) == kSignature;
}

u32 SGBanner::GetFileLength() const
{
    return kIconsOffset + muiNbBannerIcons * kIconSize;
}

BUHeapArray<u8> SGBanner::BuildFile() const
{
    BUHeapArray<u8> file(GetFileLength(), kMemoryHeap_Custom, kImageAlignment);
    if (!CopyTexels(muiBannerRezId, file.Span().subspan(kPictureOffset, kPictureSize)))
        return {};
    for (u32 i = 0; i < muiNbBannerIcons; ++i)
        CopyTexels(muiIconsRezId[i], file.Span().subspan(kIconsOffset + i * kIconSize, kIconSize));

    StoreBigEndian(file.data(), kSignature);
    StoreBigEndian(&file[kFlagsOffset], muiBannerFlags);
    StoreBigEndian(&file[kSpeedsOffset], muiIconSpeeds);
    u8* pText = &file[kCommentsOffset];
    for (const auto& comment : mzComments) {
        // Unused units are written too, so the second text starts at 96 whatever the first one's
        // length.
        for (const char16_t cUnit : comment) {
            StoreBigEndian<u16>(pText, cUnit);
            pText += sizeof(cUnit);
        }
    }
    return file;
}
