#include "API/APIDebug.h"
#include "API/APIEngine.h"
#include "API/APIInputTypes.h"
#include "Logic/LogicClass.h"

#include <cstdio>

namespace {

/// Slows the whole game while Z is held: its time runs at the share of real time that
/// "-SlowMotion PERCENT" gives (a half unless it gives one from 1 to 99). Once Z is let go and the
/// game runs at full speed again, it says how many frames went by slowed, how much game time they
/// made, and at what rate the engine drew them.
class Hourglass final : public BaseObject {
public:
    explicit Hourglass(const BaseArgs*) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Waiting, StateFn(&Hourglass::Watch), StateFn(&Hourglass::Start));
        SetNextState(kState_Waiting);
    }

private:
    enum States_e : u32 { kState_Waiting, kState_Count };

    static constexpr float kFullSpeed = 1.0f;
    static constexpr float kDefaultSlow = 0.5f;

    void Start(u32)
    {
        int iPercent = 0;
        if (gpAPIDebug->GetCmdLineIntOption("SlowMotion", &iPercent) && iPercent >= 1 &&
            iPercent <= 99)
            mfSlow = static_cast<float>(iPercent) / 100.0f;
    }

    void Watch(float fDeltaT)
    {
        const bool bHeld = GamePad()[kPadInput_NunchukZ] > 0.5f;
        // What was asked takes effect with the next frame: the frames are counted from the first
        // that the engine runs slowed.
        const float fScale = gpAPIEngine->GetTimeScale();
        if (fScale < kFullSpeed) {
            if (muiFrames++ == 0) {
                char szLine[96];
                std::snprintf(szLine, sizeof szLine, "The hourglass slows the game to %.2fx.",
                              fScale);
                Say(szLine);
            }
            mfGameTime += fDeltaT;
        } else if (muiFrames > 0 && !bHeld) {
            char szLine[160];
            std::snprintf(szLine, sizeof szLine,
                          "The hourglass ran out after %u frames and %.3f s of game time; the "
                          "engine drew %.0f frames a second.",
                          muiFrames, mfGameTime, gpAPIDebug->GetFPS());
            Say(szLine);
            muiFrames = 0;
            mfGameTime = 0.0f;
        }
        if (bHeld != mbSlowing) {
            mbSlowing = bHeld;
            gpAPIEngine->SetTimeScale(bHeld ? mfSlow : kFullSpeed);
        }
    }

    float mfSlow = kDefaultSlow;
    bool mbSlowing = false; ///< Asked for.
    u32 muiFrames = 0;      ///< Run slowed so far.
    float mfGameTime = 0.0f;
};

} // namespace

LOGIC_CLASS(Hourglass);
