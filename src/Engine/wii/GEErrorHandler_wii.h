#pragma once

#include "API/APILanguage.h"
#include "BaseUtils/Containers/BUHeapArray.h"
#include "BaseUtils/Multithread/BUCriticalSection.h"
#include "Engine/wii/GEIOErrorThread_wii.h"

class HUDWindow;

/// Tells the logic when a disc error begins and ends; before any logic runs, it tells the player in
/// a window of its own. Owned by the engine root. Main thread only, except ChangeCondition.
class GEErrorHandlerWii {
public:
    /// One language's two texts, in big-endian UTF-16.
    static constexpr u32 kTextBlockSize = 1024;

    [[nodiscard]] bool Init();
    void Terminate();

    /// Sends the messages that are due.
    void Update();

    /// Called after each flip; this console has nothing to do then.
    static void PostFlip() {}

    /// From the error thread. Either code may be NoError.
    void ChangeCondition(IOErrorCodes_e eEnded, IOErrorCodes_e eBegun);

    [[nodiscard]] static IOErrorCodes_e ConvertDVDErrorCode(s32 iStatus);

    // The engine's own window. If the HUD does not have it, nothing is shown.
    void CreateTRCResources(u32 uiWindowCRC, Languages_e eLanguage, std::span<const u8> textBlocks);
    void FreeTRCResources();
    void InitTRCWindow();
    /// Hiding it forgets the errors so far, which the player has now dealt with.
    void ActivateEngineUI(bool bShow);
    void UpdateEngineUI();
    /// The text for the current condition; empty once the texts have been freed.
    [[nodiscard]] const char16_t* GetErrorText() const;

    GEIOErrorThread mErrorThread{*this};

private:
    /// Sets of conditions, one bit for each code.
    struct News {
        u32 uiBegun = 0;
        u32 uiEnded = 0;
    };

    void ValidateDiskIdentity();
    void ResetErrorHandler();
    [[nodiscard]] News TakeNews();

    u32 muiWindowCRC = 0;
    HUDWindow* mpWindow = nullptr;
    BUHeapArray<char16_t> mTexts;

    BUCriticalSection mErrorCS; ///< Guards the rest.
    u32 muiCurrentErrors = 0;
    u32 muiAnnouncedErrors = 0; ///< The current ones as of the last news.
    /// A disc is back in the drive, but has not proved readable; NoDisk lasts until it has.
    bool mbDiskIdentityPending = false;
};

/// Null until the console layer has been initialised.
inline GEErrorHandlerWii* gpErrorHandlerPtr = nullptr;
