/*
 * Ties resource type ids to the C++ classes and package chunks behind them. One table gives each
 * creatable type a factory and a static initialiser; the other, indexed by type id, gives the
 * library chunk and the heap for loading. RZGetLibraryType leads from a chunk id to a type, and
 * RZCreateResource from that type to a new object. RZStaticInitClasses runs from the constructor
 * of RZResourceMgrBC, before that manager makes any resource.
 */
#include "Engine/Resources/RZResourceClasses.h"

#include "Engine/Audio2/ADAudio2Mgr.h"
#include "Engine/Loading/CMChunkTypes.h"
#include "Engine/Resources/RZAnimProc.h"
#include "Engine/Resources/RZAnimTree.h"
#include "Engine/Resources/RZAnimationCue.h"
#include "Engine/Resources/RZAudioBank.h"
#include "Engine/Resources/RZAudioEvent.h"
#include "Engine/Resources/RZAudioSample.h"
#include "Engine/Resources/RZBinaryData.h"
#include "Engine/Resources/RZCurve.h"
#include "Engine/Resources/RZCutScene.h"
#include "Engine/Resources/RZFont.h"
#include "Engine/Resources/RZGeometry.h"
#include "Engine/Resources/RZHAnim.h"
#include "Engine/Resources/RZHeightMap.h"
#include "Engine/Resources/RZHierarchy.h"
#include "Engine/Resources/RZLogicCode.h"
#include "Engine/Resources/RZMotionTrail.h"
#include "Engine/Resources/RZParamBlock.h"
#include "Engine/Resources/RZParamGraph.h"
#include "Engine/Resources/RZParamTree.h"
#include "Engine/Resources/RZParticleType.h"
#include "Engine/Resources/RZProjectedDecal.h"
#include "Engine/Resources/RZRefResourceProcessRequestThread.h"
#include "Engine/Resources/RZResourcesList.h"
#include "Engine/Resources/RZSequence.h"
#include "Engine/Resources/RZTextStyle.h"
#include "Engine/Resources/RZTexture.h"

#include <type_traits>

namespace {

// Holds plain function pointers, because a class has to be picked by its type id before any object
// of it exists.
struct ResourceClass {
    CMResourceTypes_e eType;
    RZResource* (*pfnCreate)(u32 uiCRC);
    void (*pfnStaticInit)();
};

// Takes the id and both functions from T itself, so they cannot disagree within a row. The lambda
// captures nothing, which lets it convert to a function pointer and keeps the table constexpr.
template <class T>
constexpr ResourceClass Class()
{
    // A type that RZIsDiscardableType accepts must have a class derived from
    // RZResourceDiscardable, or the build stops here. The reverse is allowed.
    static_assert(std::is_base_of_v<RZResourceDiscardable, T> || !RZIsDiscardableType(T::kType));
    return {T::kType, [](u32 uiCRC) -> RZResource* { return new T(uiCRC, false); }, T::StaticInit};
}

/// The classes that the manager creates. The library of a type that is not here is passed over.
// clang-format off
constexpr ResourceClass kClasses[] = {
    Class<RZBinaryData>(),
    Class<RZHeightMap>(),
    Class<RZParamTree>(),
    Class<RZParamGraph>(),
    Class<RZParamBlock>(),
    Class<RZFont>(),
    Class<RZMotionTrail>(),
    Class<RZTexture>(),
    Class<RZCurve>(),
    Class<RZTextStyle>(),
    Class<RZResourcesList>(),
    Class<RZLogicCode>(),
    Class<RZProjectedDecal>(),
    Class<RZSequence>(),
    Class<RZGeometry>(),
    Class<RZHierarchy>(),
    Class<RZParticleType>(),
    Class<RZHAnim>(),
    Class<RZAnimationCue>(),
    Class<RZAnimTree>(),
    Class<RZCutScene>(),
    Class<RZAudioSample>(),
    Class<RZAudioBank>(),
    Class<RZAudioBankCutscene>(),
    Class<RZAudioEvent>(),
};
// clang-format on

const ResourceClass* FindClass(u32 uiType)
{
    // The order of the rows has no effect while their types differ; with two rows of one type, the
    // first would do the creating.
    for (const ResourceClass& resourceClass : kClasses) {
        if (resourceClass.eType == uiType)
            return &resourceClass;
    }
    return nullptr;
}

} // namespace

// A row's position is its resource type, so inserting or removing one in the middle shifts all
// types after it, and types without a library chunk keep a row to hold their place. Rows that omit
// the last value, such as the texture row, get kMemoryHeap_All from the member's default.
const RZLibChunkSetup siRezLibChunkSetup[kCMResourceType_BaseCount] = {
    {0, 0, 0, 0, kMemoryHeap_Main},
    {kCMChunkType_Gen_LogicLibrary, 4, kCMChunkType_Logic_Resource, 1},
    {kCMChunkType_Gen_HierarchyLibrary, 3, kCMChunkType_Hierarchy, 2, kMemoryHeap_Custom},
    {kCMChunkType_Gen_GeometryLibrary, 3, kCMChunkType_Geo_Geometry, 3},
    {kCMChunkType_Gen_TextureLibrary, 4, kCMChunkType_Texture, 4},
    {kCMChunkType_Gen_HAnimLibrary, 4, kCMChunkType_HAnim_Header, 5, kMemoryHeap_Custom},
    {kCMChunkType_Gen_BinaryDataLibrary, 4, kCMChunkType_BinaryData_Header, 12},
    {kCMChunkType_Gen_FontLibrary, 4, kCMChunkType_Font_Header, 8, kMemoryHeap_Custom},
    {kCMChunkType_Gen_ParticleLibrary, 4, kCMChunkType_Particle_Resource, 9},
    {kCMChunkType_Gen_AudioRPCLibrary, 4, kCMChunkType_Audio_RPC, 0},
    {kCMChunkType_Gen_WwiseAudioLibrary, 1, kCMChunkType_WwiseSoundBank, 6},
    {kCMChunkType_Gen_CutSceneLibrary, 4, kCMChunkType_CutScene, 16},
    {kCMChunkType_Gen_AudioCueLibrary, 4, kCMChunkType_Audio_Cue, 0},
    {kCMChunkType_Gen_AudioSoundLibrary, 4, kCMChunkType_Audio_Sound, 0},
    {kCMChunkType_Gen_WwiseMediaLibrary, 4, kCMChunkType_WwiseMediaHeader, 0},
    {kCMChunkType_Gen_AudioCategoryLibrary, 4, kCMChunkType_Audio_Category, 0},
    {0, 0, 0, 0},
    {kCMChunkType_Gen_MotionTrailLibrary, 4, kCMChunkType_MotionTrail, 18},
    {0, 4, kCMChunkType_BSpline, 0},
    {kCMChunkType_Gen_HAnimProcLibrary, 2, 0, 5, kMemoryHeap_Custom},
    {0, 0, 0, 0},
    {kCMChunkType_Gen_ParamBlockLibrary, 2, kCMChunkType_ParamBlock_Header, 22, kMemoryHeap_Custom},
    {kCMChunkType_Gen_AudioReverbLibrary, 2, kCMChunkType_Audio_ReverbSettings, 0},
    {kCMChunkType_Gen_AnimCueLibrary, 2, kCMChunkType_Anim_Cue, 23},
    {kCMChunkType_Gen_AnimTreeLibrary, 2, kCMChunkType_Anim_BaseTree, 24},
    {kCMChunkType_Gen_TextStyleLibrary, 2, kCMChunkType_TextStyle_Header, 25},
    {0, 2, 0, 0},
    {kCMChunkType_Gen_CurveLibrary, 1, kCMChunkType_Curve, 19},
    {kCMChunkType_Gen_ResourcesListLibrary, 1, kCMChunkType_ResourcesList, 26},
    {kCMChunkType_Gen_CityBlockLibrary, 1, kCMChunkType_City_RZCityBlock_Container, 0},
    {kCMChunkType_Gen_ParamTreeLibrary, 1, kCMChunkType_ParamTree, 14},
    {kCMChunkType_Gen_ParamGraphLibrary, 1, kCMChunkType_ParamGraph, 15},
    {kCMChunkType_Gen_AudioInterleavedStreamsLibrary, 4, kCMChunkType_Audio_InterleavedStreams, 0},
    {0, 1, 0, 0},
    {0, 0, 0, 0},
    {kCMChunkType_Gen_HeightMapLibrary, 1, kCMChunkType_HeightMap, 13},
    {kCMChunkType_Gen_DecalInstanceLibrary, 1, kCMChunkType_ProjDecalInstance, 31},
    {kCMChunkType_Gen_DecalLibrary, 1, kCMChunkType_ProjDecal, 31},
    {kCMChunkType_Gen_WwiseAudioCutsceneLibrary, 1, kCMChunkType_WwiseSoundBank, 6},
    {kCMChunkType_Gen_SequenceLibrary, 1, kCMChunkType_Sequence, 32},
};

// The index of the first matching row is the type: kCMChunkType_Gen_TextureLibrary is met at index
// 4, so 4 is returned.
CMResourceTypes_e RZGetLibraryType(u32 uiLibraryChunk)
{
    for (u32 uiType = 0; uiType < kCMResourceType_BaseCount; ++uiType) {
        if (siRezLibChunkSetup[uiType].uiLibraryChunk == uiLibraryChunk)
            return static_cast<CMResourceTypes_e>(uiType);
    }
    return kCMResourceType_Invalid;
}

bool RZCanCreateResource(u32 uiType)
{
    return FindClass(uiType) != nullptr;
}

// The caller owns the result, which still needs TakeHandle and an entry in the manager's table.
// CreateRuntimeRessource pushes the type's heap before it calls this.
RZResource* RZCreateResource(u32 uiType, u32 uiCRC)
{
    const ResourceClass* pClass = FindClass(uiType);
    return pClass ? pClass->pfnCreate(uiCRC) : nullptr;
}

void RZStaticInitClasses()
{
    for (const ResourceClass& resourceClass : kClasses)
        resourceClass.pfnStaticInit();
    // These have static set-up of their own but no row in the class table, so the loop above does
    // not reach them.
    RZAnimProc::StaticInit();
    RZAnimBuffer::StaticInit();
    RZGeomLODSkinningRLE::StaticInit();
    RZFindBoneCRCFromBoneID::StaticInit();
    RZRefResourceProcessRequestThread::StaticInit();
    ADAudio2Mgr::StaticInitPools();
}
