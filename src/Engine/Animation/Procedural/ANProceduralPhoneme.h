#pragma once

#include "API/APIAudio2Types.h"
#include "Engine/Animation/ANBoneKF.h"
#include "Engine/Animation/AnimType/ANProcedural.h"

#include <vector>

struct CMPhonemeMorphData;

/// Moves an object's mouth shapes in step with the voice line that one of its emitters plays:
/// the line's keys drive morphs by name, read up to the sound's play position each update. Plays
/// in the tree or before physics. Owned by its cue; main thread only.
class ANProceduralPhoneme final : public ANProcedural {
public:
    /// The job that reads the keys counts morphs in one byte; further ones are left alone.
    static constexpr u32 kMaxMorphs = 255;

    ANProceduralPhoneme() : ANProcedural(kAnimation_ProcPhoneme) {}

    /// For the factory: the record is the bare header, which needs no check.
    static ANProcedural* Make(ANAnimationHandler& handler, AnimCueParams* pParams, u32 uiCount);

    void PlayProc(ANAnimationHandler& handler, AnimCueParams* pParams, u32 uiCount) override;
    /// False, writing nothing, while no emitter of the object plays a line with mouth shapes
    /// whose keys can be read.
    bool UpdateProc(ANAnimationHandler& handler, ANProcUpdate& update) override;

    const CMPhonemeMorphData* mpPreviousMorphData = nullptr; ///< Not owned; null for none.
    /// What that data said, and the sound it came with: an emitter keeps one record for every
    /// line it plays, and a new line's keys may land where the last one's were.
    const u8* mpPreviousKeys = nullptr;
    u32 muiPreviousKeysSize = 0;
    u32 muiPreviousMorphsCRC = 0;
    const u32* mpPreviousMorphsCRC = nullptr;
    AudioHandle mhPreviousSound = kAudioHandleInvalid;
    u32 muiNbMorphs = 0;
    std::vector<u8> mpMorphMap;          ///< Per driven morph, the object's; 255 for none.
    std::vector<ANMorphKF> mpCurMorphKF; ///< Per driven morph, its present key.
    u32 muiOffsetChange = 0;             ///< Bytes of the keys already read.
    float mfLastRatio = 0.0f;            ///< Play position over duration at the last update.
    bool mbDataReadable = false;         ///< Whether the present line's keys hold together.

private:
    void SetUp(ANAnimationHandler& handler, const CMPhonemeMorphData& data, AudioHandle hSound);
    [[nodiscard]] bool IsSetUpFor(const CMPhonemeMorphData& data, AudioHandle hSound) const;
};
