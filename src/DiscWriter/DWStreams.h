#pragma once

#include "API/APILanguage.h"
#include "DiscWriter/DWBytes.h"

#include <string>
#include <vector>

/// One timed line of a subtitle, in seconds from the sound's start.
struct DWSubtitleLine {
    std::u16string text;
    float fStartTime = 0.0f;
    float fEndTime = 0.0f;
};

/// What a voice line carries beside its samples. A language without lines uses the first's.
struct DWVoiceExtras {
    u32 uiAnimCRC = 0xFFFFFFFF;
    std::vector<std::vector<DWSubtitleLine>> subtitles; ///< By language of the streams file.
    std::vector<u32> morphCRCs;
    std::vector<u8> morphKeys; ///< A keyframe stream over those morphs.
};

/// The extra data of a voice line: subtitles for `uiNbLanguages` languages, then phonemes. The
/// two sizes say where the one ends and the other begins.
struct DWVoiceExtraData {
    DWBytes bytes;
    u32 uiSubtitleSize = 0;
    u32 uiPhonemeSize = 0;
};
DWVoiceExtraData DWVoiceExtraBytes(const DWVoiceExtras& extras, u32 uiNbLanguages);

/// A streamed sound: its name's CRC and its whole RIFF WAVE file.
struct DWStreamedSound {
    u32 uiCRC = 0;
    std::vector<u8> wave;
    bool bHasExtras = false;
    DWVoiceExtras extras;
};

/// The sounds that a package streams in a set of the file's languages (bit i: language i; all
/// ones: every language).
struct DWStreamsCatalogue {
    u32 uiPakId = 0;
    u32 uiLanguageMask = 0xFFFFFFFF;
    std::vector<DWStreamedSound> sounds;
};

struct DWStreams {
    std::vector<Languages_e> languages;
    std::vector<DWStreamsCatalogue> catalogues;
};

/// The streamed-sound file "L:/Streams2.dat".
DWBytes DWStreamsFile(const DWStreams& streams);
