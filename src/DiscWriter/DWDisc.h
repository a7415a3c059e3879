#pragma once

#include "API/APIPackageTypes.h"
#include "DiscWriter/DWPackage.h"

#include <filesystem>

/// A package's place on the disc, and how the engine is to load it.
struct DWPackageInfo {
    u32 uiID = 0;
    std::string name; ///< Without the extension.
    std::vector<u16> dependencies = {};
    PKLoadFlags_e uiLoadFlags = kPKLoadFlag_None;
    u32 uiCachePriority = 100;
    u32 uiPausableMask = 0xFFFFFFFF;
    bool bCompress = false; ///< As ".pkz", if the data allows that.
};

/// The chunk that tells the engine of other packages.
DWChunk DWPackagesInfo(const std::vector<DWPackageInfo>& infos);

/// The contents of a disc: the main package, the packages that it lists, and loose files.
class DWDisc {
public:
    /// Where drive L: lies on the disc.
    static constexpr const char* kDataDirectory = "Data";

    [[nodiscard]] DWPackage& Main() { return mMain; }
    void CompressMain() { mbCompressMain = true; }

    /// A new, empty package. The reference stays valid.
    DWPackage& AddPackage(DWPackageInfo info);

    /// `path` is relative to drive L:. The file replaces a package of the same name.
    void AddFile(const std::string& path, std::span<const u8> bytes);

    /// Creates the directory if need be. Throws if a file cannot be written.
    void WriteTo(const std::filesystem::path& root) const;

private:
    DWPackage mMain;
    bool mbCompressMain = false;
    std::vector<DWPackageInfo> mInfos;
    std::map<u32, DWPackage> mPackages;
    std::map<std::string, DWBytes> mFiles;
};

/// Writes one file and the directories above it. Throws if it cannot.
void DWWriteFile(const std::filesystem::path& path, std::span<const u8> bytes);
