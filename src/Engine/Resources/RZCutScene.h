#pragma once

#include "API/APIModelRecords.h"
#include "BaseUtils/Containers/BUHeapArray.h"
#include "BaseUtils/Containers/BUPool.h"
#include "Engine/Resources/RZResource.h"

class ANCutScene;
class ANCutSceneSoundtrack2;
class BUByteReader;
class RZHAnim;

/// An object that takes part in a cutscene. Beside each name stands what it was resolved to.
struct RZCutSceneObj {
    u32 uiObjCRC = kRZNoCRC;
    GameObjHandle uiObjHandle = kGameObjHandleInvalid;
    u32 uiParentObjCRC = kRZNoCRC;
    GameObjHandle uiParentObjHandle = kGameObjHandleInvalid;
    u32 uiAnimCRC = kRZNoCRC;
    RZHAnim* pAnim = nullptr; ///< Holds a usage.
    u32 uiParentBoneCRC = kRZNoCRC;
    BoneID uiParentBoneIdx = kBoneIDNone;
    float fMinTime = 0.0f;
    float fMaxTime = 0.0f;
};

/// One object's keys, as stored.
using RZCutSceneAnimData = BUHeapArray<u8>;

/// A stretch of a cutscene's keys or of its sound, which is in memory while the player asks for it.
struct RZCutSceneChunk {
    enum State_e : u16 {
        kState_NotLoaded,
        kState_Loading,
        kState_Loaded,
    };

    enum Flags_e : u16 {
        kFlag_Animation = 0x1,
    };

    u64 uiOffset = 0;                          ///< From the start of the second-stage data.
    State_e uiCurrentState = kState_NotLoaded; ///< Written by the second-stage thread.
    u16 uiFlags = 0;
    s32 iRefCount = 0; ///< Written by the main thread.
    float fChunkBeginTime = 0.0f;
    float fChunkTimeLimit = 0.0f;
    BUHeapArray<RZCutSceneAnimData> pCutSceneData; ///< By object.
};

/// A sound that starts at some time in a cutscene.
struct CMCutSceneWwiseEventInfos {
    static constexpr u32 kNewTrack = 0xFFFFFFFF;

    enum Flags_e : u32 {
        kFlag_Streamed = 0x1, ///< Its samples come with the audio chunks.
    };

    u32 uiFlags;
    u32 uiTrackIndex;
    float fStartTime;
    u32 uiWwiseEventCRC;
    u32 uiGameObjCRC;
    u32 uiBoneCRC;
};

struct RZCutSceneSoundtrackInfos {
    u32 uiAudioLanguage = 0;
    u32 uiNextPlayCueIdx = 0;
    BUHeapArray<CMCutSceneWwiseEventInfos> pPlayCueInfos;

    // By track: the interleaved ones, then (but for the sizes) room for those of the logic.
    BUHeapArray<u32> puiBiggestAudioChunkSize;
    BUHeapArray<ANCutSceneSoundtrack2> pSoundtrackList2;
    BUHeapArray<u32> puiNextChunkAudioEventCRC;
    BUHeapArray<u32> puiNextChunkAudioFileCRC;
};

/// A scene in which several objects play long animations in step with a soundtrack. Owned by the
/// resource manager. Times are in seconds.
///
/// Its second stage is the table of its chunks, and the first of them. The player, on the main
/// thread, asks for the others ahead of time and gives them back; the second-stage thread follows.
class RZCutScene final : public RZResourceDiscardable {
public:
    static constexpr CMResourceTypes_e kType = kCMResourceType_CutScene;
    static constexpr u32 kMaxGLSoundtracks = 4;
    BU_POOLED(RZCutScene, 16, 16, 8, kMemoryHeap_Main);

    enum Flags_e : u32 {
        kFlag_FirstChunkPreloaded =
            0x1, ///< Chunk 0 has a reference that the player will take over.
        kFlag_ObjectsResolved = 0x2,
    };

    RZCutScene(u32 uiCRC, bool bRegister);
    ~RZCutScene() override;

    bool Load(LDChunk& chunk, BUStream& stream) override;
    void Unload() override;
    void ResolveCRC(u32 uiPackageId) override;
    void UnresolveCRC() override;
    bool LoadDiscardableData(LDChunk& chunk, BUStream& stream, u64 uiDataOffset) override;
    bool UnloadDiscardableData() override;
    void RefreshData(STIOStream& stream, u64 uiDataOffset, u32 uiPackageId) override;

    [[nodiscard]] float GetDuration() const { return mfCutSceneDuration; }

    /// An object's keys in the nth of the animation chunks. Empty unless that chunk is loaded.
    [[nodiscard]] std::span<const u8> GetAnimData(u32 uiObject, u32 uiAnimChunk) const;

    /// These count the requests for a chunk. They ignore an index that there is no chunk for.
    void RequestChunk(u32 uiChunk);
    void RemoveChunk(u32 uiChunk);
    void PreloadFirstChunk();

    void SetGameLogicSoundtracksParams(u32 uiCount, const CutsceneSoundtrackParams* pParams);

    /// Makes the soundtracks, unless they exist, and queues the logic's sounds on theirs.
    void InitSoundtracks();

    /// Queues the cues whose samples do not come with the chunks.
    void TriggerStaticCues();
    void FreeAudioData();

    [[nodiscard]] ANCutScene* GetCutsceneOwner() const { return mpCutsceneOwner; }
    void SetCutsceneOwner(ANCutScene* pOwner) { mpCutsceneOwner = pOwner; }
    void RemoveCutsceneOwner(const ANCutScene* pOwner)
    {
        if (mpCutsceneOwner == pOwner)
            mpCutsceneOwner = nullptr;
    }

    /// How a cutscene's records name objects and their bones. A CRC may be kRZNoCRC.
    [[nodiscard]] static GameObjHandle FindObject(u32 uiCRC, bool bRefresh = false);
    [[nodiscard]] static BoneID FindBone(GameObjHandle hObj, u32 uiBoneCRC);

    float mfCutSceneDuration = 0.0f;
    float mfAudioCutSceneDuration = 0.0f;
    float mfHighestAnimFrameTime = 0.0f; ///< Twice the longest frame time of the animations.
    u32 muiCutSceneFlags = 0;
    BUHeapArray<RZCutSceneObj> mpCutSceneObj;

    BUHeapArray<RZCutSceneChunk> mpCutSceneChunks;
    BUHeapArray<u32> mpuiAnimChunkOffsets;      ///< The index of each animation chunk among all.
    BUHeapArray<RZCutSceneAnimData> mpSkipData; ///< By object: its last pose. May be empty.

    RZCutSceneSoundtrackInfos mSoundtrackInfos;
    u32 muiSoundtrackCount = 0; ///< Those in use; 0 before InitSoundtracks.
    u32 muiInterleavedSoundtracksCount = 0;
    u32 muiGLSoundtracksCount = 0;
    CutsceneSoundtrackParams mGLSoundtracksParams[kMaxGLSoundtracks];

private:
    [[nodiscard]] bool LoadPlayCues(BUByteReader& in);
    void RefreshHandles();
    void ComputeHighestFrameTime();

    // RZCutScene_Chunks.cpp
    [[nodiscard]] bool LoadChunkTable(BUByteReader& in, BUHeapArray<RZCutSceneChunk>& chunks);
    [[nodiscard]] bool LoadObjectsData(LDChunk& parent, BUStream& stream,
                                       BUHeapArray<RZCutSceneAnimData>& data) const;
    void IndexChunks();
    [[nodiscard]] bool LoadChunk(RZCutSceneChunk& chunk, BUStream& stream, u64 uiDataOffset,
                                 u32 uiPackageId);
    static void FreeChunk(RZCutSceneChunk& chunk);
    void AskForRefresh();

    // RZCutScene_Audio.cpp
    [[nodiscard]] bool LoadAudioChunks(LDChunk& chunk, BUStream& stream, u32 uiPackageId);
    [[nodiscard]] bool LoadTrackHeader(LDChunk& chunk, BUStream& stream, u32 uiLanguageMask,
                                       u32 uiPackageId);
    [[nodiscard]] bool LoadSampleData(LDChunk& chunk, BUStream& stream, u32 uiLanguageMask);

    ANCutScene* mpCutsceneOwner = nullptr;
};
