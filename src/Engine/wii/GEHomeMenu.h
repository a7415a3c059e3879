#pragma once

#include "API/APIAudio2Types.h"
#include "API/APIResourceTypes.h"
#include "API/APISystem.h"
#include "BaseUtils/Math/BUMatrix.h"
#include "Platform/HomeMenu/HBM.h"

struct WIIHomeMenuFilesID;
class RZBinaryData;

enum HomeMenuStates_e : s32 {
    kHomeMenuState_Inactive,
    kHomeMenuState_Opening,
    kHomeMenuState_OpeningDelay,
    kHomeMenuState_Active,
    kHomeMenuState_Closing,
};

/// The menu of the HOME button, over the game: it opens after its opening sound, holds the game's
/// rumble, disc-error news and speakers while it shows, leaves the game or restarts it, and
/// closes with its closing sound. Owned by the engine root's console layer; main thread only.
/// Times are in seconds.
class GEHomeMenu {
public:
    static constexpr float kFadeSeconds = 1.5f;  ///< From a close to the next open, and back.
    static constexpr float kOpeningDelay = 0.1f; ///< From the end of the opening sound.

    /// Once the logic has loaded the menu's files; later calls change nothing.
    void Init(const WIIHomeMenuFilesID& files);
    /// With true: opens the menu, if it can open now. With false: only reads the remotes anew.
    void Activate(bool bOpen);
    /// The sound events that play when the menu opens and when it has closed.
    void SetEvents(ResourceHandle hEnter, ResourceHandle hLeave);
    void SetBackgroundOpaque(bool bOpaque);
    [[nodiscard]] bool IsBackgroundOpaque() const { return mHBMInfo.backFlag != 0; }

    /// Once a frame, with the frame's unscaled time step.
    void Update(float fDeltaT);
    /// Once a frame, late, over everything else.
    void Draw();
    /// The console is about to restart under the menu.
    void StartBlackOut() const;
    void Terminate();

    [[nodiscard]] bool IsUp() const
    {
        return miState == kHomeMenuState_Active || miState == kHomeMenuState_Closing;
    }
    /// What Draw projects with; set by its first call.
    [[nodiscard]] const BUMatrix& GetProjection() const { return mProjection; }

    float mfTargetFrameRateModifier = 2.0f; ///< Sixtieths of a second in each engine frame.
    void* mpSoundBuffer = nullptr;
    const void* mpSoundData = nullptr;
    bool mbAllowed = false; ///< HOME may open the menu now: the logic says so.
    HomeMenuStates_e miState = kHomeMenuState_Inactive;
    HBMDataInfo mHBMInfo = {};
    HBMControllerData mControllerData = {};
    TVModes_e miTVMode = kTVMode_NTSC;
    bool mbInitialized = false;
    bool mbCreated = false;
    float mfFadeTime = 0.0f; ///< Since the button last had an effect.
    ResourceHandle mhResourceEnter = kResourceHandleInvalid;
    ResourceHandle mhResourceLeave = kResourceHandleInvalid;
    AudioHandle mhAudioHandleEnter = kAudioHandleInvalid;
    AudioHandle mhAudioHandleLeave = kAudioHandleInvalid;
    float mfDelayTime = 0.0f;

private:
    static constexpr u32 kMemSize = 524288;
    static constexpr u32 kSoundBufferSize = 100096;
    static constexpr u32 kMaxFiles = 16;

    void InitHBMInfo(const WIIHomeMenuFilesID& files);
    /// The bytes of a binary-data resource, which the menu uses until it ends; null if none.
    const void* GetBinData(ResourceHandle hData, u32* puiSize = nullptr);
    void SetAdjustValue();
    void InitTVFormat();
    void InitSound(const WIIHomeMenuFilesID& files);
    void InitHBMControllerData();
    void UpdateControllerData();
    /// Moves the cursor by a Classic Controller's stick; false if the stick rests.
    [[nodiscard]] bool GetAnalogCursorPos(float fX, float fY, HBMVec2* pPos) const;

    void FinishOpening();
    void ServeSelection();
    void FinishClosing();
    void SetUpProjection();
    void SendOpenMessage(u32 uiOpen) const;

    // The sounds of opening and closing.
    [[nodiscard]] AudioHandle PlaySound(ResourceHandle hEvent) const;
    [[nodiscard]] bool IsPlaying(AudioHandle hSound) const;
    static void SwitchRemoteSpeakers(bool bOn);

    BUMatrix mProjection = BUMatrix::Identity();
    bool mbProjectionSet = false;
    RZBinaryData* mpFiles[kMaxFiles] = {};
    u32 muiFileCount = 0;
};
