#include "API/APIAudio2.h"
#include "API/APICutscene.h"
#include "API/APIDebug.h"
#include "API/APIEngine.h"
#include "API/APIWII.h"
#include "Logic/LogicClass.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

/// Leaves the game for another program when the command line asks, "-LeaveAfter SECONDS" of game
/// time after the yard opens:
///   "-LeaveFor PROGRAM [ARGUMENT...]" starts that program with the arguments that follow it, up to
///   the next option;
///   "-LeaveFor PROGRAM -LeaveWith TEXT" hands it the text as its launch data instead;
///   "-LeaveForDataManager" ends at the console's data manager.
/// Every cutscene and every sound stop a moment before the game leaves, so that it leaves in
/// silence rather than cut off mid-scene or mid-note. A request that the engine refuses is said,
/// and the game goes on.
class Departure final : public BaseObject {
public:
    explicit Departure(const BaseArgs*) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Waiting, StateFn(&Departure::Wait), StateFn(&Departure::Start));
        SetNextState(kState_Waiting);
    }

private:
    enum States_e : u32 { kState_Waiting, kState_Count };

    static constexpr u32 kMostArguments =
        16; ///< Taken from the command line; the engine may want fewer.
    static constexpr float kHush = 0.5f; ///< Seconds of silence before the game leaves.

    void Start(u32) { mbLeaving = gpAPIDebug->GetCmdLineFloatOption("LeaveAfter", &mfLeft); }

    void Wait(float fDeltaT)
    {
        if (!mbLeaving)
            return;
        mfLeft -= fDeltaT;
        if (!mbHushed && mfLeft <= kHush) {
            gpAPICutscene->StopAll();
            gpAPIAudio2->StopAllSounds();
            mbHushed = true;
        }
        if (mfLeft > 0.0f)
            return;
        mbLeaving = false;
        Leave();
    }

    void Leave() const
    {
        bool bToDataManager = false;
        if (gpAPIDebug->GetCmdLineBoolOption("LeaveForDataManager", &bToDataManager)) {
            Say("Leaving for the console's data manager.");
            return gpAPIWII->QuitAndShowDataManager();
        }
        char szProgram[kCmdLineTextSize] = {};
        if (!gpAPIDebug->GetCmdLineStrOption("LeaveFor", szProgram) || !szProgram[0])
            return Say("The departure has nowhere to leave for.");

        char szLine[kCmdLineTextSize + 160];
        char szData[kCmdLineTextSize] = {};
        if (gpAPIDebug->GetCmdLineStrOption("LeaveWith", szData)) {
            const bool bGoing =
                gpAPIEngine->QuitAndLaunch(szProgram, szData, u32(std::strlen(szData)));
            std::snprintf(szLine, sizeof szLine, "%s \"%s\" with %zu bytes of launch data.",
                          bGoing ? "Leaving for" : "The engine will not leave for", szProgram,
                          std::strlen(szData));
            return Say(szLine);
        }

        char aszArguments[kMostArguments][kCmdLineTextSize];
        const char* apszArguments[kMostArguments];
        const u32 uiCount = ArgumentsAfterProgram(aszArguments);
        for (u32 i = 0; i < uiCount; ++i)
            apszArguments[i] = aszArguments[i];
        const bool bGoing = gpAPIWII->QuitAndLaunchEx(szProgram, uiCount, apszArguments);
        std::snprintf(szLine, sizeof szLine, "%s \"%s\" with %u arguments.",
                      bGoing ? "Leaving for" : "The engine will not leave for", szProgram, uiCount);
        Say(szLine);
    }

    /// The arguments after "-LeaveFor PROGRAM" up to the next option, at most kMostArguments.
    static u32 ArgumentsAfterProgram(char (&aszOut)[kMostArguments][kCmdLineTextSize])
    {
        const u32 uiTotal = gpAPIDebug->GetCmdLineArgumentCount();
        char szArgument[kCmdLineTextSize];
        u32 uiAt = 1;
        while (uiAt < uiTotal && !(gpAPIDebug->GetCmdLineArgument(uiAt, szArgument) &&
                                   strcasecmp(szArgument, "-LeaveFor") == 0))
            ++uiAt;
        u32 uiCount = 0;
        for (uiAt += 2;
             uiCount < kMostArguments && gpAPIDebug->GetCmdLineArgument(uiAt, szArgument); ++uiAt) {
            if (szArgument[0] == '-')
                break;
            std::strcpy(aszOut[uiCount++], szArgument);
        }
        return uiCount;
    }

    bool mbLeaving = false;
    bool mbHushed = false;
    float mfLeft = 0.0f; ///< Seconds of game time.
};

} // namespace

LOGIC_CLASS(Departure);
