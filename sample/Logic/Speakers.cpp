#include "API/APIAudio2.h"
#include "API/APIInput.h"
#include "Logic/LogicClass.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr float kStep = 6.0f; ///< Decibels by which a press turns the yard's sounds down or up.
constexpr float kQuietest = -18.0f; ///< As far down as they go.

/// The player's sound settings on the cross: right or left swaps the speakers, for one who sits
/// with them the other way round; down turns the sounds of the yard down a step, up turns them back
/// up. Each change is said once, as the listener then has it.
class Speakers final : public BaseObject {
public:
    explicit Speakers(const BaseArgs*) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Listening, StateFn(&Speakers::Listen));
        SetNextState(kState_Listening);
    }

private:
    enum States_e : u32 { kState_Listening, kState_Count };

    void Listen(float);
};

/// Whether that direction of the cross has just been pressed.
bool JustPressed(u32 uiInput, float fSign)
{
    return gpAPIInput->GetPadInput(0)[uiInput] * fSign > 0.5f &&
           gpAPIInput->GetLastPadInput(0)[uiInput] * fSign <= 0.5f;
}

void Speakers::Listen(float)
{
    if (JustPressed(kPadInput_CrossX, 1.0f) || JustPressed(kPadInput_CrossX, -1.0f)) {
        gpAPIAudio2->SetListenerMirrored(0, !gpAPIAudio2->GetListenerMirrored(0));
        Tell(gpAPIAudio2->GetListenerMirrored(0) ? "The speakers are swapped.\n"
                                                 : "The speakers are as they stand.\n");
    }
    const float fWas = gpAPIAudio2->GetListener3DAttenuation(0);
    float fNow = fWas;
    if (JustPressed(kPadInput_CrossY, 1.0f))
        fNow = std::max(kQuietest, fWas - kStep);
    else if (JustPressed(kPadInput_CrossY, -1.0f))
        fNow = std::min(0.0f, fWas + kStep);
    if (fNow != fWas) {
        gpAPIAudio2->SetListener3DAttenuation(0, fNow);
        Tell("The yard sounds at %+.0f dB.\n", gpAPIAudio2->GetListener3DAttenuation(0));
    }
}

} // namespace

LOGIC_CLASS(Speakers);
