#pragma once

#include "API/APIAudio2Types.h"
#include "BaseUtils/Math/BUVector3.h"

/// One event of the sample's sound bank, by the CRC of its name. It asks for its media the first
/// time that it is wanted and plays once they are in memory; until then, and while the package
/// that holds it is away, it plays nothing.
class SampleSound {
public:
    explicit SampleSound(u32 uiEventCRC) : muiEventCRC(uiEventCRC) {}

    /// Whether it can play now.
    [[nodiscard]] bool Ready();
    /// On the object that runs the logic (from that bone of it, if one is given), which hears of
    /// its end (message 152). Invalid if it is not ready.
    AudioHandle PlayHere(ADTriggerFlags_e uiTriggerFlags = kADTrigger_None,
                         BoneID uiBone = kBoneIDNone);
    /// At a place of its own, facing along z.
    AudioHandle PlayAt(const BUVector3& vPlace);

private:
    u32 muiEventCRC;
    ResourceHandle mhEvent = kResourceHandleInvalid;
};
