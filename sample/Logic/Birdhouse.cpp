#include "API/APIAudio2.h"
#include "API/APIEnvironment.h"
#include "API/APIGameObj.h"
#include "API/APIParamBlock.h"
#include "API/APIResource.h"
#include "BaseUtils/BUCRC.h"
#include "Logic/LogicClass.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

/// The bird in the birdhouse: it sings from where this object stands, and opens and shuts the
/// house's hatch in turn. Whether the hatch is open lives in the flags of the hatch's sound
/// material, which lets the song out whole while it is set; the hatch's door swings to follow.
/// Its arguments: the CRCs of the house's environment, of the hatch's object, of the hatch's
/// sound material and of the song's event.
class Birdhouse final : public BaseObject {
public:
    explicit Birdhouse(const BaseArgs* pArgs) : BaseObject(kState_Count)
    {
        BUByteReader in = ReadParams(pArgs, "Birdhouse"_crc);
        muiHouse = in.U32();
        muiHatch = in.U32();
        muiHatchMaterial = in.U32();
        muiSong = in.U32();
        SetStateFn(kState_Singing, StateFn(&Birdhouse::Sing), StateFn(&Birdhouse::Find));
        SetNextState(kState_Singing);
    }

    ~Birdhouse() override
    {
        if (mbSongAsked)
            gpAPIResource->UnloadDiscardableData(mhSong);
        // The house outlives no one: the hatch is left shut for whoever loads it next.
        if (muiMaterial != kNoMaterial &&
            gpAPIEnvironment->FindEnvironmentFromCRC(muiHouse) == mhHouse)
            gpAPIAudio2->AudioOcclusionMaterialRemoveFlags(mhHouse, muiMaterial, kFlag_Open);
    }

private:
    enum States_e : u32 { kState_Singing, kState_Count };
    static constexpr u32 kNoMaterial = 0xFFFFFFFF;
    /// The sound material's flag that lets rays through its triangles as if they were not there.
    static constexpr ADOcclusionMatFlags_e kFlag_Open = kOcclusionMatFlag_Transparent;
    static constexpr float kTurn = 3.0f;       ///< Seconds between two moves of the hatch.
    static constexpr float kFirstTurn = 5.0f;  ///< Seconds before it first opens.
    static constexpr float kOpenAngle = 1.4f;  ///< Radians about the hinge.
    static constexpr float kSwingSpeed = 3.0f; ///< Radians a second.

    void Find(u32)
    {
        mhHouse = gpAPIEnvironment->FindEnvironmentFromCRC(muiHouse);
        mhHatch = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, muiHatch);
        mhSong = gpAPIResource->GetResourceHandleByCRC(kCMResourceType_AudioEvent, muiSong);
        if (mhHouse == kEnvironmentHandleInvalid || mhHatch == kGameObjHandleInvalid ||
            mhSong == kResourceHandleInvalid)
            return;
        gpAPIEnvironment->Activate(mhHouse, kEnvType_SoundOcclusion);
        // The song's samples stay on the disc until they are asked for.
        mbSongAsked = gpAPIResource->LoadDiscardableData(mhSong, kResDiscardablePriority_High);
        muiMaterial =
            gpAPIAudio2->AudioOcclusionMaterialFindIndexFromCRC(mhHouse, muiHatchMaterial);
        Tell(muiMaterial == kNoMaterial ? "The birdhouse has no hatch to open.\n"
                                        : "The birdhouse's hatch is sound material %u.\n",
             muiMaterial);
    }

    void Sing(float fDelta)
    {
        if (muiMaterial == kNoMaterial)
            return;
        // It sings from the first opening on, after the chimes' first phrase.
        if (muiMoves > 0 && !gpAPIAudio2->IsHandleActive(mhSinging) &&
            gpAPIResource->IsLoaded(mhSong, true))
            mhSinging =
                gpAPIAudio2->TriggerEvent(kGameObjHandleCurrent, nullptr, kBoneIDNone, mhSong,
                                          kGameObjHandleCurrent, nullptr, kADTrigger_None);
        mfClock += fDelta;
        if (mfClock >= (muiMoves == 0 ? kFirstTurn : kTurn)) {
            mfClock = 0.0f;
            Toggle();
        }
        Swing(fDelta);
    }

    /// Opens a shut hatch and shuts an open one, and says what its material's flags now are.
    void Toggle()
    {
        const bool bOpen =
            gpAPIAudio2->AudioOcclusionMaterialGetFlags(mhHouse, muiMaterial) & kFlag_Open;
        if (bOpen)
            gpAPIAudio2->AudioOcclusionMaterialRemoveFlags(mhHouse, muiMaterial, kFlag_Open);
        else
            gpAPIAudio2->AudioOcclusionMaterialAddFlags(mhHouse, muiMaterial, kFlag_Open);
        ++muiMoves;
        Tell("The birdhouse's hatch %s (move %u); its flags are %u.\n", bOpen ? "shuts" : "opens",
             muiMoves, gpAPIAudio2->AudioOcclusionMaterialGetFlags(mhHouse, muiMaterial));
    }

    /// The door turns towards where the material says the hatch is, at a steady speed.
    void Swing(float fDelta)
    {
        const bool bOpen =
            gpAPIAudio2->AudioOcclusionMaterialGetFlags(mhHouse, muiMaterial) & kFlag_Open;
        const float fTarget = bOpen ? kOpenAngle : 0.0f;
        const float fStep = kSwingSpeed * fDelta;
        mfAngle = std::clamp(fTarget, mfAngle - fStep, mfAngle + fStep);
        const BUVector3 vAt = {std::sin(mfAngle), 0.0f, std::cos(mfAngle)};
        gpAPIGameObj->SetPos(mhHatch, nullptr, &kvAxisY, &vAt, nullptr);
    }

    u32 muiHouse = 0, muiHatch = 0, muiHatchMaterial = 0, muiSong = 0;
    EnvironmentHandle mhHouse = kEnvironmentHandleInvalid;
    GameObjHandle mhHatch = kGameObjHandleInvalid;
    u32 muiMaterial = kNoMaterial;
    ResourceHandle mhSong = kResourceHandleInvalid;
    bool mbSongAsked = false;
    AudioHandle mhSinging = kAudioHandleInvalid;
    float mfClock = 0.0f, mfAngle = 0.0f; ///< Seconds since the hatch last moved; its door's turn.
    u32 muiMoves = 0;
};

} // namespace

LOGIC_CLASS(Birdhouse);
