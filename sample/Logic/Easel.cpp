#include "API/API3dObj.h"
#include "Logic/LogicClass.h"

#include <cstdio>

namespace {

/// The canvas of an easel, whose painting is not always in memory. It shows its sunset for a
/// while, then gives the picture back, and once the picture has gone asks for it again; the canvas
/// stands bare from the moment the picture goes until it is back. Each time it says how many
/// frames the picture took to go and to come back.
class Easel final : public BaseObject {
public:
    explicit Easel(const BaseArgs*) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Shown, StateFn(&Easel::Show), nullptr);
        SetStateFn(kState_Going, StateFn(&Easel::Go), StateFn(&Easel::GiveBack));
        SetStateFn(kState_Coming, StateFn(&Easel::Come), StateFn(&Easel::AskAgain));
        SetNextState(kState_Shown);
    }

private:
    enum States_e : u32 { kState_Shown, kState_Going, kState_Coming, kState_Count };

    static constexpr GameObjHandle kSelf = kGameObjHandleCurrent;
    static constexpr u32 kPicture = 0;      ///< The canvas's one material.
    static constexpr float kShowFor = 4.0f; ///< Seconds.
    static constexpr float kBareFor = 1.5f; ///< At the least, from when the picture is given back.

    [[nodiscard]] static bool PictureLoaded()
    {
        return gpAPI3dObj->MaterialIsDiscardableDataLoaded(kSelf, nullptr, kPicture);
    }

    void Show(float fDeltaT)
    {
        mfTime += fDeltaT;
        if (mfTime >= kShowFor)
            SetNextState(kState_Going);
    }

    void GiveBack(u32)
    {
        mfTime = 0.0f;
        muiFrames = 0;
        gpAPI3dObj->MaterialUnloadDiscardableData(kSelf, nullptr, kPicture);
    }

    void Go(float fDeltaT)
    {
        mfTime += fDeltaT;
        if (mbGone || !PictureLoaded()) {
            if (!mbGone)
                Report("goes", muiFrames);
            mbGone = true;
        } else {
            ++muiFrames;
        }
        if (mbGone && mfTime >= kBareFor)
            SetNextState(kState_Coming);
    }

    void AskAgain(u32)
    {
        mbGone = false;
        muiFrames = 0;
        gpAPI3dObj->MaterialLoadDiscardableData(kSelf, nullptr, kPicture);
    }

    void Come(float)
    {
        if (!PictureLoaded()) {
            ++muiFrames;
            return;
        }
        Report("is back", muiFrames);
        mfTime = 0.0f;
        SetNextState(kState_Shown);
    }

    void Report(const char* pszWhat, u32 uiFrames)
    {
        char szLine[120];
        std::snprintf(szLine, sizeof szLine, "The easel's sunset %s after %u frames (round %u).",
                      pszWhat, uiFrames, muiRound);
        if (pszWhat[0] == 'i')
            ++muiRound;
        Say(szLine);
    }

    float mfTime = 0.0f;
    u32 muiFrames = 0, muiRound = 1;
    bool mbGone = false;
};

} // namespace

LOGIC_CLASS(Easel);
