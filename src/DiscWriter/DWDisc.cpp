/*
 * Collects a disc's packages and loose files in memory and writes them below the data directory.
 * Each added package is kept twice over, as an info entry in a list and as contents in a map,
 * joined by its ID. Writing goes through the main package first, with the list of the others added
 * to it, then those packages, then the loose files. Each of them ends in the same file writer,
 * which throws on failure.
 */
#include "DiscWriter/DWDisc.h"

#include "DiscWriter/DWCompress.h"
#include "Platform/Assert.h"

#include <fstream>

namespace {

constexpr size_t kPackageNameSize = 128;
constexpr size_t kMaxDependencies = 8;
constexpr u16 kPackagesInfoVersion = 2;

DWChunk InfoRecord(const DWPackageInfo& info)
{
    // Checked before the resize below, which would silently cut off a ninth dependency.
    if (info.dependencies.size() > kMaxDependencies)
        throw std::length_error(info.name + " has too many dependencies");
    std::vector<u16> slots = info.dependencies;
    // Pads with zeros; the count in the record tells how many slots are in use. The whole record
    // comes to 20 + 128 + 16 = 164 bytes.
    slots.resize(kMaxDependencies);

    DWBytes record;
    record.U32(info.uiID).Text(info.name, kPackageNameSize);
    record.U32(static_cast<u32>(info.dependencies.size())).Array(slots);
    record.U32(info.uiLoadFlags).U32(info.uiCachePriority).U32(info.uiPausableMask);
    // The records are read at a fixed stride: five words, the name and the slots.
    BUAssert(record.Size() == 5 * sizeof(u32) + kPackageNameSize + kMaxDependencies * sizeof(u16));
    return {kCMChunkType_PackageInfo, record};
}

void WritePackage(const std::filesystem::path& stem, const DWPackage& package, bool bCompress)
{
    const std::string plainPath = stem.string() + ".pak";
    const DWBytes plain = package.Bytes();
    // Empty if compression was not asked for or if the data did not allow it; both cases fall back
    // to the plain file.
    const std::optional<DWBytes> compressed = bCompress ? DWCompress(plain) : std::nullopt;
    if (!compressed)
        return DWWriteFile(plainPath, plain);

    // The engine would prefer a plain file left by an earlier run.
    std::filesystem::remove(plainPath);
    DWWriteFile(stem.string() + ".pkz", *compressed);
}

} // namespace

DWChunk DWPackagesInfo(const std::vector<DWPackageInfo>& infos)
{
    DWChunk chunk(kCMChunkType_Gen_PackagesInfo);
    chunk.Version(kPackagesInfoVersion).Add(DWChunk::Count(infos.size()));
    for (const DWPackageInfo& info : infos)
        chunk.Add(InfoRecord(info));
    return chunk;
}

DWPackage& DWDisc::AddPackage(DWPackageInfo info)
{
    // A map keeps its elements in place as it grows, which is why the returned reference outlives
    // later additions.
    const auto [place, bNew] = mPackages.try_emplace(info.uiID);
    if (!bNew)
        throw std::invalid_argument(info.name + " has the ID of another package");
    mInfos.push_back(std::move(info));
    return place->second;
}

void DWDisc::AddFile(const std::string& path, std::span<const u8> bytes)
{
    mFiles[path] = DWBytes().Bytes(bytes);
}

void DWDisc::WriteTo(const std::filesystem::path& root) const
{
    const std::filesystem::path data = root / kDataDirectory;
    // A copy, so that writing twice does not add the list of packages twice.
    DWPackage main = mMain;
    if (!mInfos.empty())
        main.Add(DWPackagesInfo(mInfos));
    WritePackage(data / "Main", main, mbCompressMain);

    for (const DWPackageInfo& info : mInfos)
        WritePackage(data / info.name, mPackages.at(info.uiID), info.bCompress);
    // Last, so that a loose file overwrites a package file of the same path.
    for (const auto& [path, bytes] : mFiles)
        DWWriteFile(data / path, bytes);
}

void DWWriteFile(const std::filesystem::path& path, std::span<const u8> bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a full disk shows up in the check below and not unseen in the
    // destructor. A failed open is caught there too.
    file.close();
    if (!file)
        throw std::runtime_error("cannot write " + path.string());
}
