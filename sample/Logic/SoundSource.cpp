#include "API/APIMessages.h"
#include "API/APIParamBlock.h"
#include "BaseUtils/BUCRC.h"
#include "Logic/LogicClass.h"
#include "Logic/SampleSound.h"

namespace {

/// Plays one sound of the bank on itself as soon as the sound can play, once: a loop such as the
/// fountain's splash or the music, or a line of a voice. Its arguments: the CRC of the event's
/// name, then the trigger flags.
class SoundSource final : public BaseObject {
public:
    explicit SoundSource(const BaseArgs* pArgs) : BaseObject(kState_Count)
    {
        BUByteReader in = ReadParams(pArgs, "SoundSource"_crc);
        const u32 uiEventCRC = in.U32();
        muiTriggerFlags = ADTriggerFlags_e(in.U32());
        mSound = SampleSound(in.Ok() ? uiEventCRC : 0);
        SetStateFn(kState_Waiting, StateFn(&SoundSource::Wait));
        SetStateFn(kState_Playing, nullptr);
        SetNextState(kState_Waiting);
    }

private:
    enum States_e : u32 { kState_Waiting, kState_Playing, kState_Count };

    void Wait(float)
    {
        if (mSound.PlayHere(muiTriggerFlags) != kAudioHandleInvalid)
            SetNextState(kState_Playing);
    }

    SampleSound mSound{0};
    ADTriggerFlags_e muiTriggerFlags = kADTrigger_None;
};

} // namespace

LOGIC_CLASS(SoundSource);
