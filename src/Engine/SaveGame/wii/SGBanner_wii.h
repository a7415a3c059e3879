#pragma once

#include "API/APISaveGameTypes.h"
#include "BaseUtils/Containers/BUHeapArray.h"

/// The picture, icons and texts that stand for the title's saves in the console's data manager.
class SGBanner {
public:
    static constexpr const char* kFileName = "banner.bin";

    /// False if the description has no title that can be shown.
    [[nodiscard]] bool Describe(const WIISaveBannerInfo& info);

    [[nodiscard]] u32 GetFileLength() const;

    /// Whether a file of that length, which begins with `head`, can be a banner.
    [[nodiscard]] static bool IsSound(u32 uiLength, std::span<const u8> head);
    static constexpr u32 kHeadLength = 32;

    /// Empty if the banner's texture is not in memory. An icon that is not comes out blank.
    [[nodiscard]] BUHeapArray<u8> BuildFile() const;

private:
    static constexpr u32 kCommentLength = 32;

    [[nodiscard]] bool ReadComments(const WIISaveBannerInfo& info);

    ResourceHandle muiBannerRezId = kResourceHandleInvalid;
    ResourceHandle muiIconsRezId[WIISaveBannerInfo::kMaxIcons] = {};
    u32 muiNbBannerIcons = 0;
    u32 muiBannerFlags = 0;
    u16 muiIconSpeeds = 0;
    char16_t mzComments[2][kCommentLength] = {};
};
