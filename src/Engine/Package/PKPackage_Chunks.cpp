#include "Engine/GEEngineMgr.h"
#include "Engine/GameLogic/GLParamBlockMgr.h"
#include "Engine/Graphics/FX/GRFoliageInfo.h"
#include "Engine/Loading/CMChunkTypes.h"
#include "Engine/Loading/LDChunk.h"
#include "Engine/Loading/LDLoader.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Resources/RZResourceMgr.h"

namespace {

/// The package's ID and the three version numbers, none of which the engine goes by.
constexpr u32 kLevelHeaderNumbersSize = 8;

/// A text in a field of the same size, which need not be terminated.
void ReadTextField(BUByteReader& in, std::span<char> out)
{
    in.Array(out);
    out.back() = '\0';
}

/// A terminated text of any length, of which as much is kept as fits.
void ReadText(BUByteReader& in, std::span<char> out)
{
    size_t uiLength = 0;
    while (in.Remaining() > 0) {
        const char c = in.Read<char>();
        if (c == '\0')
            break;
        if (uiLength + 1 < out.size())
            out[uiLength++] = c;
    }
    out[uiLength] = '\0';
}

} // namespace

bool PKPackageBC::LoadChunks(BUStream& stream)
{
    if (LDChunk root; !root.Read(stream) || stream.Fail())
        return BUFail("the file is too short for a package");

    const bool bWalked = WalkChunks(stream);
    if (gpEngineMgrPtr->mbQuit)
        return bWalked;

    // This runs for a damaged package too, as other packages share the resources that it did make.
    // A package need not have game objects, whose library is where names are first resolved.
    gpResourceMgrPtr->ResolveCRC(muiPackageID);
    if (mbHUDUnresolved) {
        ResolveHUD();
        RequestHUDData();
    }

    gpResourceMgrPtr->ForcePrepareDiscardableLoad(muiPackageID);
    AddFlags(kPKFlag_SecondStageStarted);
    return gpResourceMgrPtr->LoadDiscardableDataChunk(stream, muiPackageID) && bWalked;
}

/// Reads the top-level chunks, up to the end of the file or the start of the second-stage data.
bool PKPackageBC::WalkChunks(BUStream& stream)
{
    while (stream.GetPos() < stream.muiSize && !gpEngineMgrPtr->mbQuit) {
        LDChunk chunk;
        if (!chunk.Read(stream) || stream.Fail())
            return BUFail("the file ends within a chunk header");

        const u32 uiType = chunk.mChunk.uiType;
        if (chunk.muiClosePos > stream.muiSize)
            return BUFail("chunk %u ends beyond the end of the file", uiType);
        if (chunk.mChunk.uiSize == 0)
            continue;

        OSYieldThread();
        if (uiType == kCMChunkType_Gen_PostLoadData)
            break;
        if (!LoadChunk(chunk, stream) || stream.Fail() ||
            stream.SetPos(chunk.muiClosePos, BUStream::kFromStart) != chunk.muiClosePos)
            return BUFail("chunk %u is damaged", uiType);
    }
    return true;
}

bool PKPackageBC::LoadChunk(LDChunk& chunk, BUStream& stream)
{
    const auto eType = static_cast<CMChunkTypes_e>(chunk.mChunk.uiType);
    switch (eType) {
    case kCMChunkType_Gen_StringTableLibrary:
    case kCMChunkType_Gen_HUDLibrary:
    case kCMChunkType_Gen_EnvironmentLibrary:
    case kCMChunkType_Gen_Hud3dLibrary:
        if (!RequireLanguageMap())
            return false;
        break;
    default: break;
    }

    switch (eType) {
    case kCMChunkType_Gen_LevelHeader: return LoadLevelHeader(chunk, stream);
    case kCMChunkType_Gen_StringTableLibrary: return LoadStringTableLibrary(chunk, stream);
    case kCMChunkType_Gen_HUDLibrary: return LoadHUDWindowsLib(chunk, stream);
    case kCMChunkType_Gen_FoliageLibrary: return LoadGlobalFoliage(chunk, stream);
    case kCMChunkType_Gen_Languages: return LoadLanguageMap(chunk, stream);
    case kCMChunkType_Gen_ExportContext: return LoadExportContext(chunk, stream);
    case kCMChunkType_Gen_LODDistances: return LoadLODDistances(chunk, stream);
    case kCMChunkType_Gen_EnvironmentLibrary: return LoadEnvironments(chunk, stream);
    case kCMChunkType_Gen_Hud3dLibrary: return LoadHUD3DObjLib(chunk, stream);
    case kCMChunkType_Gen_ParamBlockNameTable:
        gpParamBlockMgrPtr->LoadNameTable(chunk, stream);
        return true;

    case kCMChunkType_Gen_Cachable: // A hint for cached copies of files, which this console lacks.
    case kCMChunkType_Gen_GameLogicHeader:
    case kCMChunkType_Gen_CityLibrary:
    case kCMChunkType_Gen_Streamable:
    case kCMChunkType_Gen_DecalInstanceLibrary: return true;

    default:
        LDLoader* pLoader = LDLoader::GetLoader(eType);
        return !pLoader || pLoader->LoadChunk(chunk, stream, Self());
    }
}

bool PKPackageBC::LoadLevelHeader(LDChunk& chunk, BUStream& stream)
{
    LDPayload in = chunk.ReadPayload(stream);
    in.Skip(kLevelHeaderNumbersSize);
    ReadTextField(in, mzPakUserTime);
    ReadTextField(in, mzPakBuildInfo);
    return in.Ok() || BUFail("the level header is cut short");
}

bool PKPackageBC::LoadExportContext(LDChunk& chunk, BUStream& stream)
{
    LDPayload in = chunk.ReadPayload(stream);
    ReadText(in, gpEngineMgrPtr->mszTarget);
    ReadText(in, gpEngineMgrPtr->mszPlatform);
    ReadText(in, gpEngineMgrPtr->mszLanguagePack);
    return in.Ok();
}

bool PKPackageBC::LoadLODDistances(LDChunk& chunk, BUStream& stream)
{
    LDPayload in = chunk.ReadPayload(stream);
    in.Array(mpfLODDistance);
    return in.Ok() || BUFail("the LOD distances are cut short");
}

bool PKPackageBC::LoadGlobalFoliage(LDChunk& chunk, BUStream& stream)
{
    if (mpGlobalFoliage)
        return BUFail("there are two foliage libraries");
    mpGlobalFoliage = new GRFoliageInfo;
    return mpGlobalFoliage->Load(chunk, stream, muiPackageID);
}
