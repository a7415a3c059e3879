/*
 * Synthesises the sample's noises, tunes and voice lines as float samples, describes in a bank how
 * they are played, and puts the results in two places. The short effects go into the package as
 * PCM beside the bank; the music and the greeting are encoded as Vorbis for the streams file.
 * Events, nodes, buses, curves and media find each other through hashed names, so a name changed
 * in one table has to change in all that use it. The generators use fixed seeds and keep no state
 * between calls, so a clip can be made again at any time with equal samples.
 */
#include "Scenes/Sounds.h"

#include "DiscWriter/DWAnimationKeys.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWSoundBank.h"
#include "DiscWriter/DWSoundMedia.h"
#include "DiscWriter/DWSoundResources.h"
#include "DiscWriter/DWStreams.h"
#include "Scenes/Garden.h"
#include "Scenes/SampleDisc.h"

#include <cmath>

namespace {

// Frames a second for each clip here. One second of sound is kRate frames, so the lengths below
// are written as multiples or fractions of it.
constexpr u32 kRate = 48000;
constexpr float kTwoPi = 6.2831853f;
constexpr const char* kBank = "CourtyardSounds";

/// The same noise on every run: a 31-bit linear congruential generator, in [-1, 1].
class Noise {
public:
    // The product may wrap at 32 bits without harm, since the mask keeps only the low 31. Dividing
    // by half the largest state gives 0 to 2, so state 0 becomes -1 and state 0x7FFFFFFF becomes
    // 1.
    float Next()
    {
        muiState = (muiState * 1103515245u + 12345u) & 0x7FFFFFFFu;
        return static_cast<float>(muiState) / 1073741823.5f - 1.0f;
    }

private:
    // Each generator starts from the same seed and belongs to one clip, so the order in which
    // clips are made changes none of them.
    u32 muiState = 12345;
};

// Calls `sample` once a frame with the time in seconds, strictly in order. The callers rely on
// that order: their lambdas carry filter, phase and noise state from one frame to the next.
DWSoundClip Mono(u32 uiFrames, const auto& sample)
{
    DWSoundClip clip;
    clip.samples.reserve(uiFrames);
    for (u32 f = 0; f < uiFrames; ++f)
        clip.samples.push_back(sample(static_cast<float>(f) / kRate));
    return clip;
}

/// Water falling: noise through one low-pass pole, swelling a little twice a second. The loop's
/// two ends meet, as the swell has a whole number of periods in it.
DWSoundClip Splash()
{
    Noise noise;
    float fLow = 0.0f;
    // Two seconds hold four periods of the swell, which moves the level between 0.7 and 1.0.
    return Mono(2 * kRate, [&](float fTime) {
        // The pole goes 35% of the way to each new noise value, so it can't leave [-1, 1]. The
        // factor below keeps the output within half of full scale.
        fLow += 0.35f * (noise.Next() - fLow);
        return 0.5f * fLow * (0.85f + 0.15f * std::sin(kTwoPi * 2.0f * fTime));
    });
}

/// Stone on stone: a low rumble with a hum.
DWSoundClip Roll()
{
    Noise noise;
    float fLow = 0.0f;
    return Mono(kRate, [&](float fTime) {
        // A much slower pole than the splash's, which leaves only the lowest part of the noise and
        // makes it far quieter; hence the gain of 1.2 below.
        fLow += 0.05f * (noise.Next() - fLow);
        // The clip lasts one second and the hum makes 55 whole cycles in it, so the hum joins up
        // where the roll loops. A pitch that isn't a whole number of hertz would click there.
        return 1.2f * fLow + 0.15f * std::sin(kTwoPi * 55.0f * fTime);
    });
}

/// A wooden crate landing: a falling low tone and a short burst, both dying fast.
DWSoundClip Thud()
{
    Noise noise;
    // A quarter of a second: by its end the decay is at exp(-4.5), about 0.011, so the cut isn't
    // heard as a click.
    return Mono(kRate / 4, [&](float fTime) {
        // The pitch heard is the slope of the phase, 90 - 120 * fTime, not the bracket itself: it
        // falls from 90 Hz to 60 Hz over the clip.
        const float fTone = std::sin(kTwoPi * (90.0f - 60.0f * fTime) * fTime);
        return std::exp(-18.0f * fTime) * (0.7f * fTone + 0.3f * noise.Next());
    });
}

/// A small bell: three inharmonic partials, the higher ones fading sooner.
DWSoundClip Chime()
{
    // One and a half seconds, multiplied before dividing to stay in whole frames. The lowest
    // partial lasts longest and is down to about 0.01 at the end.
    return Mono(3 * kRate / 2, [](float fTime) {
        // The three weights add up to 0.7, so the partials can't clip even if their peaks
        // coincide.
        return 0.4f * std::exp(-2.5f * fTime) * std::sin(kTwoPi * 880.0f * fTime) +
               0.2f * std::exp(-4.0f * fTime) * std::sin(kTwoPi * 2376.0f * fTime) +
               0.1f * std::exp(-6.0f * fTime) * std::sin(kTwoPi * 4136.0f * fTime);
    });
}

/// Four bars of plucked chords in stereo, one a second, which loop.
DWSoundClip Music()
{
    // One row a bar, its three notes in hertz from low to high.
    constexpr float kChords[4][3] = {
        {261.63f, 329.63f, 392.00f},
        {220.00f, 261.63f, 329.63f},
        {174.61f, 220.00f, 261.63f},
        {196.00f, 246.94f, 293.66f},
    };
    // Samples are interleaved, left then right, so each frame pushes two values.
    DWSoundClip clip{.uiChannels = 2};
    for (u32 f = 0; f < 4 * kRate; ++f) {
        // Time starts again at each bar, which cuts off the chord before it. By then its notes
        // have decayed to between 5% and 8% of their start.
        const float fTime = static_cast<float>(f % kRate) / kRate;
        // Whole-number division gives the bar, 0 to 3; the loop's limit of four seconds keeps it
        // inside the table.
        const float* pChord = kChords[f / kRate];
        float fLeft = 0.0f, fRight = 0.0f;
        for (u32 i = 0; i < 3; ++i) {
            // Each note of the chord a little later than the one before, and further right.
            const float fAge = fTime - 0.08f * i;
            // A note that hasn't begun has a negative age, for which the decay would be above 1:
            // it would sound early and too loud.
            if (fAge < 0.0f)
                continue;
            const float fNote =
                0.12f * std::exp(-3.0f * fAge) * std::sin(kTwoPi * pChord[i] * fAge);
            // The gains are 1, 0.7 and 0.4 on the left and 0.4, 0.7 and 1 on the right, so the
            // middle note sits in the centre.
            fLeft += fNote * (1.0f - 0.3f * i);
            fRight += fNote * (0.4f + 0.3f * i);
        }
        clip.samples.push_back(fLeft);
        clip.samples.push_back(fRight);
    }
    return clip;
}

/// A voice saying a line of so many syllables: a buzz at the speaker's pitch through a moving
/// resonance, with a marker at its start that names the line.
DWSoundClip Voice(float fPitch, u32 uiSyllables)
{
    constexpr float kSyllable = 0.22f;
    // The extra 0.1 s is a silent tail: seven syllables take 1.54 s and make a clip of about 1.64
    // s.
    const u32 uiFrames = static_cast<u32>((uiSyllables * kSyllable + 0.1f) * kRate);
    float fPhase = 0.0f, fLow = 0.0f;
    DWSoundClip clip = Mono(uiFrames, [&](float fTime) {
        const float fSyllable = std::fmod(fTime, kSyllable) / kSyllable;
        // Past the last syllable the tail is plain silence; without this the modulo above would
        // begin another syllable.
        if (fTime > uiSyllables * kSyllable)
            return 0.0f;
        // The phase counts cycles and is kept in [0, 1), so it loses no precision as the line goes
        // on. At 140 Hz it advances about 0.0029 a frame.
        fPhase = std::fmod(fPhase + fPitch / kRate, 1.0f);
        // How far the mouth lets the buzz through: one pole, from 0.1 shut to 0.34 open.
        const float fOpen = 0.1f + 0.12f * (1.0f + std::sin(kTwoPi * 0.5f * fTime / kSyllable));
        // The buzz is a sawtooth from -1 to 1. The opening's sine takes two syllables for a full
        // period, so the mouth is wide on one and nearly shut on the next.
        fLow += fOpen * (2.0f * fPhase - 1.0f - fLow);
        // Half a sine over each syllable brings the level to zero at both its ends, which
        // separates the syllables and meets the silent tail without a click.
        return 0.3f * std::sin(0.5f * kTwoPi * fSyllable) * fLow;
    });
    clip.markers.push_back({0, "Greeting[hello]"});
    return clip;
}

// Numbers of the bank's nodes. Each serves as a node's uiID and as the target of the event that
// plays it, so they have to differ from one another.
enum SampleNodes_e : u32 {
    kNode_Splash = 1,
    kNode_Roll,
    kNode_Thud,
    kNode_Chime,
    kNode_Music,
    kNode_Greeting,
    kNode_GardenScene,
};

// Describes the whole bank: an event plays a node, the node names its bus, media and attenuation,
// and the attenuation names its curve.
DWSoundBank KitBank()
{
    DWSoundBank bank{.uiID = DWNameCRC(kBank)};
    bank.buses = {
        {.uiID = DWNameCRC("Effects")},
        {.uiID = DWNameCRC("Music"), .fVolumeDB = -3.0f},
        {.uiID = DWNameCRC("Voices")},
        {.uiID = DWNameCRC("Gateway"),
         .uiEffect = AKPLUGINID_ROOMVERB,
         .fDecaySeconds = 1.6f,
         .fDamping = 0.4f},
    };
    // Until the game sets a speed the ball counts as still, which puts the roll at -60 dB on its
    // volume curve.
    bank.parameterDefaults = {{DWNameCRC("BallSpeed"), 0.0f}};
    constexpr auto kLinear = AkCurveInterpolation_Linear;
    // Points are (input, output), with straight lines between. At a ball speed of 4.75, halfway
    // between 0.5 and 9, RollVolume gives -12 dB; at 4.5 RollPitch gives 0 cents, the clip's own
    // pitch.
    bank.curves = {
        {DWNameCRC("SplashFalloff"),
         {{kSplashNear, 0.0f, kLinear}, {kSplashFar, kSplashNear - kSplashFar, kLinear}}},
        {DWNameCRC("Falloff"), {{2.0f, 0.0f, kLinear}, {40.0f, -30.0f, kLinear}}},
        {DWNameCRC("RollVolume"),
         {{0.0f, -60.0f, kLinear}, {0.5f, -24.0f, kLinear}, {9.0f, 0.0f, kLinear}}},
        {DWNameCRC("RollPitch"), {{0.0f, -400.0f, kLinear}, {9.0f, 400.0f, kLinear}}},
    };
    // The last number is the reach, equal to the final point of the curve. The event list in
    // AddCourtyardSounds repeats it as fMaxDistance, so the three change together.
    bank.attenuations = {
        {DWNameCRC("Splash"), DWNameCRC("SplashFalloff"), 0, kSplashFar},
        {DWNameCRC("Near"), DWNameCRC("Falloff"), 0, 40.0f},
    };
    const u32 uiEffects = DWNameCRC("Effects");
    // Splash, Roll and Music set a loop count of 0 and go on until stopped; the others play
    // through. Music and the voices aren't positional and so have no attenuation.
    bank.nodes = {
        {.uiID = kNode_Splash,
         .bPositional = true,
         .uiBusID = uiEffects,
         .uiAttenuationID = DWNameCRC("Splash"),
         .uiLoopCount = 0,
         .uiMediaID = DWNameCRC("Splash")},
        {.uiID = kNode_Roll,
         .bPositional = true,
         .uiBusID = uiEffects,
         .uiAttenuationID = DWNameCRC("Near"),
         .uiLoopCount = 0,
         .parameters = {{DWNameCRC("BallSpeed"), kSKProperty_VolumeDB, DWNameCRC("RollVolume")},
                        {DWNameCRC("BallSpeed"), kSKProperty_PitchCents, DWNameCRC("RollPitch")}},
         .uiMediaID = DWNameCRC("Roll")},
        {.uiID = kNode_Thud,
         .bPositional = true,
         .uiBusID = uiEffects,
         .uiAttenuationID = DWNameCRC("Near"),
         .uiMediaID = DWNameCRC("Thud")},
        {.uiID = kNode_Chime,
         .bPositional = true,
         .uiBusID = uiEffects,
         .uiAttenuationID = DWNameCRC("Near"),
         .uiMediaID = DWNameCRC("Chime")},
        // Quieter and further off while the ball is out in the garden.
        {.uiID = kNode_Music,
         .uiBusID = DWNameCRC("Music"),
         .uiLoopCount = 0,
         .states = {{DWNameCRC("Place"), DWNameCRC("Garden"), -9.0f}},
         .uiMediaID = DWNameCRC("Music")},
        {.uiID = kNode_Greeting,
         .uiBusID = DWNameCRC("Voices"),
         .uiMediaID = DWNameCRC("Greeting")},
        // The garden's cutscene streams it from its own chunks.
        {.uiID = kNode_GardenScene,
         .uiBusID = DWNameCRC("Voices"),
         .uiMediaID = DWNameCRC("GardenScene")},
    };
    const auto Play = [](const char* pszName, u32 uiNode) {
        return DWSoundEvent{DWNameCRC(pszName), {{.eType = kSKAction_Play, .uiTarget = uiNode}}};
    };
    // These names have to match those listed in AddCourtyardSounds, which describes the same
    // events to the package.
    bank.events = {Play("PlaySplash", kNode_Splash),
                   Play("PlayRoll", kNode_Roll),
                   Play("PlayThud", kNode_Thud),
                   Play("PlayChime", kNode_Chime),
                   Play("PlayMusic", kNode_Music),
                   Play("PlayGreeting", kNode_Greeting),
                   Play("PlayGardenScene", kNode_GardenScene)};
    // The media that are streamed. The four other clips are added as resources by
    // AddCourtyardSounds.
    bank.media = {{.uiID = DWNameCRC("Music"), .bStreamed = true},
                  {.uiID = DWNameCRC("Greeting"), .bStreamed = true},
                  {.uiID = DWNameCRC("GardenScene"), .bStreamed = true}};
    return bank;
}

// Wraps an encoded voice line with its subtitles and mouth movement. Both recordings get the same
// extras, with the subtitles in the order of the languages in AddSampleStreams: English, French,
// German.
DWStreamedSound Greeting(const std::vector<u8>& wave)
{
    DWStreamedSound sound{.uiCRC = DWNameCRC("Greeting"), .wave = wave, .bHasExtras = true};
    sound.extras.subtitles = {
        {{u"Good afternoon!", 0.0f, 0.7f}, {u"Mind the crates.", 0.7f, 1.5f}},
        {{u"Bon après-midi !", 0.0f, 0.8f}, {u"Attention aux caisses.", 0.8f, 1.8f}},
        {{u"Guten Tag!", 0.0f, 0.7f}, {u"Vorsicht mit den Kisten.", 0.7f, 1.5f}},
    };
    // Three mouth shapes, keyed by syllable: a keyframe stream of morphs alone, a key every
    // 0.2 s, each closing in on the next over six frames of 1/30 s. The mouth opens and shuts on
    // alternate syllables, stretches on two of each four and purses on the others' open ones; the
    // last key shuts it.
    sound.extras.morphCRCs = {DWNameCRC("MouthOpen"), DWNameCRC("MouthWide"),
                              DWNameCRC("MouthRound")};
    std::vector<DWKeyFrame> keys;
    // Going by i & 3, the keys run shut, open and pursed, shut and wide, open and wide, twice
    // over. Key 5, at 1.0 s, is open (0.9) and pursed (0.7).
    for (u32 i = 0; i < 8; ++i) {
        const float fOpen = i & 1 ? 0.9f : 0.1f;
        const float fWide = i & 2 ? 0.6f : 0.0f;
        const float fRound = (i & 3) == 1 ? 0.7f : 0.0f;
        keys.push_back({.fTime = 0.2f * static_cast<float>(i),
                        .morphs = {{0, fOpen, i & 1 ? 0.1f : 0.9f, 6},
                                   {1, fWide, fWide, 6},
                                   {2, fRound, fRound, 6}}});
    }
    keys.push_back(
        {.fTime = 1.6f, .morphs = {{0, 0.0f, 0.0f, 1}, {1, 0.0f, 0.0f, 1}, {2, 0.0f, 0.0f, 1}}});
    // Kept in a variable so that both iterators below point into the same live buffer.
    const DWBytes stream = DWKeyframes(keys);
    sound.extras.morphKeys.assign(stream.Span().begin(), stream.Span().end());
    return sound;
}

} // namespace

// Makes the clip anew; the fixed noise seed gives the same samples that AddCourtyardSounds writes.
std::vector<float> SplashSamples()
{
    return Splash().samples;
}

void AddCourtyardSounds(DWPackage& package)
{
    const std::vector<u8> image = DWWriteSoundBank(KitBank());
    const DWBankHeader header{.uiDopplerCRC = DWNameCRC("Doppler")};
    package.Add(DWSoundBankResource(
        kBank,
        {
            {.name = "PlaySplash",
             .uiFlags = kRZAudioEvent_3D,
             .fMaxDistance = kSplashFar,
             .bus = "Effects",
             .samples = {"Splash"}},
            {.name = "PlayRoll",
             .uiFlags = kRZAudioEvent_3D,
             .fMaxDistance = 40.0f,
             .bus = "Effects",
             .samples = {"Roll"}},
            {.name = "PlayThud",
             .uiFlags = kRZAudioEvent_3D,
             .fMaxDistance = 40.0f,
             .bus = "Effects",
             .samples = {"Thud"}},
            {.name = "PlayChime",
             .uiFlags = kRZAudioEvent_3D,
             .fMaxDistance = 40.0f,
             .bus = "Effects",
             .samples = {"Chime"}},
            {.name = "PlayMusic", .bus = "Music", .samples = {"Music"}},
            {.name = "PlayGreeting", .bus = "Voices", .samples = {"Greeting"}},
            {.name = "PlayGardenScene", .bus = "Voices", .samples = {"GardenScene"}},
        },
        image, header));
    // Each name is hashed as a media id in KitBank, which is how a node finds its clip.
    const std::pair<const char*, DWSoundClip> clips[] = {
        {"Splash", Splash()}, {"Roll", Roll()}, {"Thud", Thud()}, {"Chime", Chime()}};
    for (const auto& [pszName, clip] : clips)
        package.Add(DWSoundMediaResource(pszName, DWWriteSoundPCM(clip), {.bank = kBank}));
}

void AddCourtyardSoundObjects(DWPackage& package)
{
    package.Add(DWLogicCode("SoundSource"));
    // Places an object that runs the SoundSource logic. Its arguments are written as the event's
    // hash, then the trigger flags, and have to stay in that order.
    const auto Source = [&](const std::string& name, const BUVector3& vPlace, const char* pszEvent,
                            u32 uiTriggerFlags) {
        DWParamBlock args{.uiCRC = DWNameCRC("SoundSource")};
        args.body.U32(DWNameCRC(pszEvent)).U32(uiTriggerFlags);
        package.Add(DWGameObj{
            .name = name, .local = BUMatrix::Translation(vPlace), .logics = {{"SoundSource", args}}}
                        .Resource());
    };
    Source("Splash", kSplashPlace, "PlaySplash", 0);
    Source("Music", kvZero, "PlayMusic", 0);

    AddGatewayEcho(package);
}

void AddGatewayEcho(DWPackage& package)
{
    // The zone is 4 units wide, 2.4 deep and 5 high, centred on the gate line. Its reverb is the
    // bus "Gateway" of KitBank, which carries the room effect.
    constexpr float kHalfGate = 2.0f, kGateLine = kFarSide * kGatewayLine;
    package.Add(DWGameObj{.name = "GatewayEcho", .local = BUMatrix::Translation({0, 0, kGateLine})}
                    .Resource(DWZone{.points = {{-kHalfGate, -1.2f},
                                                {kHalfGate, -1.2f},
                                                {kHalfGate, 1.2f},
                                                {-kHalfGate, 1.2f}},
                                     .fHeight = 5.0f,
                                     .reverb = "Gateway",
                                     .uiReverbPriority = 1,
                                     .fReverbFadeDistance = 1.0f}));
}

void AddSampleStreams(DWDisc& disc)
{
    // The music sets no language mask, as it is the same for all three languages.
    const DWStreamsCatalogue shared{
        .uiPakId = kSamplePackage_Courtyard,
        .sounds = {{.uiCRC = DWNameCRC("Music"), .wave = DWWriteSoundVorbis(Music())}}};
    // German has no recording of its own: it hears the English line, subtitled in German.
    const DWStreamsCatalogue english{.uiPakId = kSamplePackage_Courtyard,
                                     .uiLanguageMask = 0x1 | 0x4,
                                     .sounds = {Greeting(DWWriteSoundVorbis(Voice(140.0f, 7)))}};
    // Mask bits follow the order of `languages` below: 0x1 English, 0x2 French, 0x4 German.
    // Reordering that list means changing the masks and the subtitles too. This voice is higher
    // and one syllable longer than the English one.
    const DWStreamsCatalogue french{.uiPakId = kSamplePackage_Courtyard,
                                    .uiLanguageMask = 0x2,
                                    .sounds = {Greeting(DWWriteSoundVorbis(Voice(180.0f, 8)))}};
    const DWStreams streams{
        .languages = {kLanguage_EnglishUS, kLanguage_FrenchFrance, kLanguage_German},
        .catalogues = {shared, english, french}};
    disc.AddFile("Streams2.dat", DWStreamsFile(streams));
}
