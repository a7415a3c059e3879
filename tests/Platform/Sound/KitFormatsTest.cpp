/*
 * Checks how banks and media files are read, refused, played and given back. Images come from the
 * DWWrite functions or are laid out byte by byte, are then often damaged on purpose, and go in
 * through the engine's load calls; the result code, the text of GetLastError and the recorded mix
 * show what became of them. Other tests follow a media block from loading to its return through
 * FreedMedia, which outlives a single rig, and compare the fast 16-bit sample conversion with the
 * plain one.
 */
#include "KitRig.h"

#include "Platform/Sound/SKMedia.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using testing::HasSubstr;

/// Big-endian bytes written by hand.
struct Bytes {
    std::vector<u8> v;
    Bytes& U8(u8 x)
    {
        v.push_back(x);
        return *this;
    }
    // High byte first: 0x1234 goes out as 0x12, 0x34. U32 is built on this in the same order.
    Bytes& U16(u16 x) { return U8(u8(x >> 8)).U8(u8(x)); }
    Bytes& U32(u32 x) { return U16(u16(x >> 16)).U16(u16(x)); }
    Bytes& F32(float f)
    {
        // Copies the bit pattern instead of converting the value, so −6.0f goes out as C0 C0 00
        // 00.
        u32 x;
        std::memcpy(&x, &f, 4);
        return U32(x);
    }
    // The array reference takes exactly four letters and their terminator, so a literal of another
    // length does not compile. The terminator is not written.
    Bytes& Tag(const char (&t)[5]) { return U8(t[0]).U8(t[1]).U8(t[2]).U8(t[3]); }
    Bytes& Raw(const std::vector<u8>& b)
    {
        v.insert(v.end(), b.begin(), b.end());
        return *this;
    }
};

// A sawtooth from 0 to 0.495 that repeats every 100 frames. Its first frame is 0, so FirstSound on
// a mix of it finds the clip's frame 1.
float Ramp(u32 f)
{
    return static_cast<float>(f % 100) / 200.0f;
}

TEST(SoundKitFormats, BankWrittenByHandPlaysItsEvent)
{
    KitRig rig;
    Bytes node;
    node.U32(1).U32(0x100); // One node: id 0x100,
    node.U8(0).U8(0).U16(0).U32(0).F32(-6.0f).F32(0.0f).F32(0.0f).U32(0).U32(1); // a sound, −6 dB,
    node.U16(0).U16(0).U32(0x500);                                               // of media 0x500.
    Bytes event;
    event.U32(1).U32(0x10).U16(1).U16(0);              // Event 0x10, one action:
    event.U8(0).U8(4).U16(0).U32(0x100).U32(0).U32(0); // play node 0x100.
    Bytes bank;
    // A header of 12 bytes, then each section as a tag, the size of its body and the body. The
    // size leaves out the 8 bytes of tag and size: 44 for the nodes and 28 for the events, 100
    // bytes in the whole bank.
    bank.Tag("TSBK").U16(1).U16(2).U32(0x77);
    bank.Tag("NODE").U32(static_cast<u32>(node.v.size())).Raw(node.v);
    bank.Tag("EVNT").U32(static_cast<u32>(event.v.size())).Raw(event.v);
    AkBankID uiID = 0;
    ASSERT_EQ(AK::SoundEngine::LoadBank(bank.v.data(), static_cast<u32>(bank.v.size()), uiID),
              AK_Success)
        << AK::SoundEngine::GetLastError();
    EXPECT_EQ(uiID, 0x77u);
    ASSERT_EQ(rig.LoadMedia(0x500, DWWriteSoundPCM(KitClip(4800, Ramp))), AK_Success);
    EXPECT_NE(rig.Post(0x10), AK_INVALID_PLAYING_ID);
    EXPECT_EQ(rig.Post(0x11), AK_INVALID_PLAYING_ID) << "no such event";
    EXPECT_EQ(rig.Post(0x10, 9), AK_INVALID_PLAYING_ID) << "no such object";
    rig.Run(0.2);
    const auto mix = rig.Finish();
    const u32 uiStart = FirstSound(mix);
    const float fGain = std::pow(10.0f, -6.0f / 20.0f);
    // Frame f lies at uiStart + f − 1, because the clip's silent frame 0 is not found as the
    // start. For f = 57 the ramp gives 0.285, stored as 9,339 / 32,768, and −6 dB brings it to
    // about 0.1428.
    for (u32 f : {1u, 57u, 99u, 4799u})
        EXPECT_NEAR(mix[2 * (uiStart + f - 1) + 1],
                    std::lround(Ramp(f) * 32767.0f) / 32768.0f * fGain, 1e-6)
            << f;
}

TEST(SoundKitFormats, BadBanksAreRefusedWithAReason)
{
    KitRig rig;
    // Each case starts from a bank that is otherwise good and breaks one thing, so the reason
    // reported has to be the one for that fault.
    const std::vector<u8> good = DWWriteSoundBank(KitBank());
    struct Case {
        const char* pszWhat;
        std::vector<u8> image;
        const char* pszReason;
    };
    std::vector<Case> cases;
    // The sizes inside the image still promise the three bytes that are cut off.
    cases.push_back({"truncated", {good.begin(), good.end() - 3}, "past the end"});
    auto badMagic = good;
    badMagic[0] = 'X';
    cases.push_back({"magic", badMagic, "not a bank"});
    auto badVersion = good;
    badVersion[5] = 9;
    cases.push_back({"version", badVersion, "version 9"});
    DWSoundBank missingNode = KitBank();
    missingNode.events[0].actions[0].uiTarget = 123;
    cases.push_back({"missing node", DWWriteSoundBank(missingNode), "plays a node"});
    DWSoundBank unordered = KitBank();
    unordered.curves.push_back({.uiID = 1, .points = {{5.0f, 0.0f}, {1.0f, 0.0f}}});
    cases.push_back({"curve", DWWriteSoundBank(unordered), "out of order"});
    // Nodes 101 and 102 are each other's child, so a walk down the tree without a check for cycles
    // would never end.
    DWSoundBank loop = KitBank();
    loop.nodes.push_back({.uiID = 101, .eType = kSKNode_Random, .children = {{1, 102}}});
    loop.nodes.push_back({.uiID = 102, .eType = kSKNode_Random, .children = {{1, 101}}});
    cases.push_back({"cycle", DWWriteSoundBank(loop), "contains itself"});
    // The fault lies in a media file inside the bank, and it refuses the whole bank. The reason
    // names the file in hexadecimal: 500 is 0x1F4.
    DWSoundBank badMedia = KitBank();
    badMedia.media.push_back(
        {.uiID = 500, .bytes = {'R', 'I', 'F', 'X', 0, 0, 0, 4, 'W', 'A', 'V', 'E', 1}});
    cases.push_back({"held media", DWWriteSoundBank(badMedia), "media 0x000001F4"});

    for (const Case& c : cases) {
        // Starts as something other than the invalid ID, so the check below shows that a failed
        // load overwrites it.
        AkBankID uiID = 1;
        EXPECT_EQ(AK::SoundEngine::LoadBank(c.image.data(), static_cast<u32>(c.image.size()), uiID),
                  AK_InvalidFile)
            << c.pszWhat;
        EXPECT_EQ(uiID, AK_INVALID_UNIQUE_ID);
        EXPECT_THAT(AK::SoundEngine::GetLastError(), HasSubstr(c.pszReason)) << c.pszWhat;
    }
    // Each of these banks holds event 10, and an event can start even without its media, so a part
    // kept from one of them would show here as a valid playing ID.
    EXPECT_EQ(rig.Post(10), AK_INVALID_PLAYING_ID) << "nothing of them was kept";
}

/// A media file's format chunk, patched.
std::vector<u8> WithFormat(u16 uiTag, u16 uiBits, u32 uiFormatSize)
{
    // The header is overwritten in place and nothing moves, so a format size of 18 contradicts the
    // bytes after it. Cases about the tag or the bits pass 20, so that the size is not what
    // refuses them.
    std::vector<u8> file = DWWriteSoundPCM(KitClip(100, Ramp));
    // RIFX, size, WAVE, "fmt ", size: the tag follows at 20, the bits at 34.
    file[20] = u8(uiTag >> 8), file[21] = u8(uiTag);
    file[34] = u8(uiBits >> 8), file[35] = u8(uiBits);
    file[16] = u8(uiFormatSize >> 24), file[17] = u8(uiFormatSize >> 16);
    file[18] = u8(uiFormatSize >> 8), file[19] = u8(uiFormatSize);
    return file;
}

TEST(SoundKitFormats, BadMediaAreRefusedWithAReasonAndTheBlockStaysTheCallers)
{
    KitRig rig;
    std::vector<u8> vorbis = DWWriteSoundVorbis(KitClip(4800, Ramp));
    // Only the second half is damaged, and XOR with a value other than 0 changes each byte it
    // touches. The front stays readable, so the refusal has to come from decoding.
    for (size_t i = vorbis.size() / 2; i < vorbis.size(); ++i)
        vorbis[i] ^= 0x5A;
    std::vector<u8> truncated = DWWriteSoundPCM(KitClip(100, Ramp));
    truncated.resize(truncated.size() - 10);
    struct Case {
        const char* pszWhat;
        std::vector<u8> file;
        const char* pszReason;
    };
    const Case cases[] = {
        {"tag 2", WithFormat(0x0002, 16, 20), "tag 0x0002"},
        {"tag FFFF", WithFormat(0xFFFF, 16, 20), "tag 0xFFFF"},
        {"tag 166", WithFormat(0x0166, 16, 20), "tag 0x0166"},
        {"8 bits", WithFormat(0x0001, 8, 20), "8 bits"},
        {"short format", WithFormat(0x0001, 16, 18), "format chunk of 18 bytes"},
        {"not RIFF", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' ', 0}, "not a RIFF WAVE"},
        {"truncated", truncated, "past the end"},
        {"corrupt Vorbis", vorbis, "decode"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rig.LoadMedia(600, c.file), AK_InvalidFile) << c.pszWhat;
        EXPECT_THAT(AK::SoundEngine::GetLastError(), HasSubstr(c.pszReason)) << c.pszWhat;
    }
    void* pBlock = std::malloc(64);
    for (const AkUInt32 uiCodec : {AKCODECID_TAG0166, AKCODECID_TAGFFFF, AKCODECID_TAG0002})
        EXPECT_EQ(AK::SoundEngine::GEWwiseLoadSingleMedia(uiCodec, 1, 601, pBlock, 64, false, false,
                                                          false),
                  AK_InvalidFile);
    // A refused load leaves the block with its caller. If the kit had kept or freed it, this would
    // free memory still in use or already gone.
    std::free(pBlock);

    // Nothing of them plays: the event finds no media and ends at once.
    rig.Load(KitBank());
    ASSERT_NE(rig.Post(10), AK_INVALID_PLAYING_ID);
    rig.Run(0.05);
    const auto mix = rig.Finish();
    // FirstSound returns the number of frames when the mix is silent throughout.
    EXPECT_EQ(FirstSound(mix), mix.size() / 2);
    ASSERT_EQ(rig.Calls().size(), 1u);
    EXPECT_EQ(rig.Calls()[0].eType, AK_EndOfEvent);
}

// The phase grows with the square of time, so the pitch at t is 200 + 600·t Hz: from 200 to 500 Hz
// over the half second used below.
float Chirp(u32 f)
{
    const double t = f / 48000.0;
    return 0.6f * static_cast<float>(std::sin(2.0 * 3.14159265358979 * (200.0 + 300.0 * t) * t));
}

TEST(SoundKitFormats, VorbisMediaPlaysCloseToItsSourceWithItsMarkers)
{
    KitRig rig;
    rig.Load(KitBank());
    DWSoundClip clip = KitClip(24000, Chirp);
    clip.markers = {{0, "line_one[en]"}, {12000, "half"}};
    ASSERT_EQ(rig.LoadMedia(500, DWWriteSoundVorbis(clip, 0.8f)), AK_Success)
        << AK::SoundEngine::GetLastError();
    rig.Post(10);
    rig.Run(0.8);
    const auto mix = rig.Finish();

    ASSERT_EQ(rig.Calls().size(), 4u);
    EXPECT_EQ(rig.Calls()[0].eType, AK_Duration) << "duration comes before markers";
    EXPECT_NEAR(rig.Calls()[0].fDuration, 500.0f, 0.01f);
    EXPECT_EQ(rig.Calls()[1].label, "line_one[en]");
    EXPECT_EQ(rig.Calls()[2].label, "half");
    EXPECT_EQ(rig.Calls()[2].uiMarker, 12000u);
    EXPECT_EQ(rig.Calls()[3].eType, AK_EndOfEvent);

    const u32 uiStart = FirstSound(mix);
    // Compares the energy of the error with that of the source, since Vorbis is lossy and samples
    // cannot match exactly. A ratio of 0.01 is −20 dB. A start found one frame off would add only
    // about 0.002 at pitches this low.
    double dError = 0.0, dSignal = 0.0;
    for (u32 f = 0; f < 24000; ++f) {
        const double d = mix[2 * (uiStart + f)] - clip.samples[f];
        dError += d * d;
        dSignal += double{clip.samples[f]} * clip.samples[f];
    }
    EXPECT_LT(dError / dSignal, 0.01) << "within 20 dB of the source";
}

} // namespace

namespace {

float Steady(u32)
{
    return 0.5f;
}

TEST(SoundKitFormats, UnloadedBanksEndTheirVoicesAndReleasedMediaGoBackAfterTheirLastVoice)
{
    KitRig rig;
    DWSoundBank bank = KitBank();
    bank.nodes[0].uiLoopCount = 0;
    rig.Load(bank);
    void* pBlock = nullptr;
    ASSERT_EQ(rig.LoadMedia(500, DWWriteSoundPCM(KitClip(4800, Steady)), &pBlock), AK_Success);
    // The list is shared beyond this rig, so blocks freed earlier must go before it can be
    // compared with pBlock alone.
    FreedMedia().clear();
    const AkPlayingID uiPlaying = rig.Post(10);
    rig.Run(0.2);

    // Released while it plays: the voice goes on reading it, and the block stays the kit's.
    ASSERT_EQ(AK::SoundEngine::GEWwiseReleaseSingleMedia(500), AK_Success);
    // The ID is gone at once, though the voice still holds the block: release ends the lookup, not
    // the reading.
    EXPECT_EQ(AK::SoundEngine::GEWwiseReleaseSingleMedia(500), AK_IDNotFound);
    rig.Run(0.2);
    EXPECT_TRUE(FreedMedia().empty());
    EXPECT_TRUE(std::none_of(rig.Calls().begin(), rig.Calls().end(),
                             [](const KitCall& call) { return call.eType == AK_EndOfEvent; }));

    // The bank goes: its voice ends in the next block, the event reports its end, and the media's
    // last reader gives the block back.
    ASSERT_EQ(AK::SoundEngine::UnloadBank(bank.uiID, nullptr), AK_Success);
    EXPECT_EQ(AK::SoundEngine::UnloadBank(bank.uiID, nullptr), AK_IDNotFound);
    rig.Run(0.1);
    ASSERT_FALSE(rig.Calls().empty());
    EXPECT_EQ(rig.Calls().back().eType, AK_EndOfEvent);
    EXPECT_EQ(rig.Calls().back().uiPlaying, uiPlaying);
    EXPECT_THAT(FreedMedia(), testing::ElementsAre(pBlock));
    AK::SoundEngine::Query::AkRadiusList radii;
    ASSERT_EQ(AK::SoundEngine::Query::GetMaxRadius(radii), AK_Success);
    EXPECT_EQ(radii.Length(), 0u) << "no voice is left";
    EXPECT_EQ(rig.Post(10), AK_INVALID_PLAYING_ID) << "its event went with it";
    // Another 0.1 s of mix after the voice has ended, so that the tail checked below holds none of
    // its last block.
    rig.Run(0.1);
    const auto mix = rig.Finish();

    const u32 uiStart = FirstSound(mix);
    // 0.2 to 0.4 s after the start is the stretch between the release and the unload.
    EXPECT_NEAR(Rms(mix, 0, uiStart + 9600, uiStart + 19200), 0.5, 1e-6)
        << "it played on after its media were released";
    const std::vector<float> tail(mix.end() - 2 * 4800, mix.end());
    EXPECT_EQ(FirstSound(tail), 4800u) << "and fell silent with its bank";
}

} // namespace

namespace {

/// A bank that uses every section: buses with a reverb, parameters, curves, an attenuation,
/// each kind of node and action, and a media file held in it.
DWSoundBank RichBank()
{
    DWSoundBank bank = KitBank();
    bank.buses.push_back({.uiID = 901, .uiEffect = AKPLUGINID_ROOMVERB, .fDecaySeconds = 1.0f});
    bank.parameterDefaults.push_back({0x40, 1.0f});
    bank.curves.push_back({.uiID = 1, .points = {{0.0f, 0.0f}, {10.0f, -20.0f}}});
    bank.attenuations.push_back({.uiID = 2, .uiVolumeCurve = 1, .fMaxDistance = 10.0f});
    bank.nodes[0].parameters.push_back({.uiParameterID = 0x40, .uiCurveID = 1});
    bank.nodes[0].states.push_back({.uiGroupID = 0x60, .uiStateID = 1, .fVolumeDB = -3.0f});
    bank.nodes.push_back({.uiID = 101, .eType = kSKNode_Silence, .fSilenceSeconds = 0.1f});
    bank.nodes.push_back(
        {.uiID = 102, .bPositional = true, .uiAttenuationID = 2, .uiMediaID = 501});
    bank.nodes.push_back({.uiID = 103, .eType = kSKNode_Random, .children = {{1, 100}}});
    bank.nodes.push_back({.uiID = 104,
                          .eType = kSKNode_Switch,
                          .uiGroupID = 0x60,
                          .uiDefaultChild = 101,
                          .children = {{1, 102}, {2, 103}}});
    bank.events[0].actions.push_back({.eType = kSKAction_SetState, .uiTarget = 0x60});
    bank.events.push_back({.uiID = 11,
                           .actions = {{.eType = kSKAction_Play, .uiTarget = 104},
                                       {.eType = kSKAction_Stop, .iFadeMs = 10}}});
    // Node 102 plays this file. It has only 64 frames because Damage loads an image about twice
    // for each of its bytes, so the work grows with the square of the size.
    bank.media.push_back({.uiID = 501, .bytes = DWWriteSoundPCM(KitClip(64, Ramp))});
    return bank;
}

/// Every shorter length, and every byte of the file flipped in turn, must load or be refused
/// with a reason; only the whole, undamaged file may be required to load. The sanitizers see
/// any read outside the image.
template <typename Load>
void Damage(const std::vector<u8>& good, size_t uiStride, const Load& load)
{
    // Starts at one byte, so an empty image is not tried. With a stride of 7 the lengths are 1, 8,
    // 15 and so on, and the bytes flipped below are 0, 7, 14.
    for (size_t n = 1; n < good.size(); n += uiStride) {
        // A copy of exactly n bytes, so that a read past the cut leaves the allocation and a
        // sanitizer can see it. A shorter size passed over the whole image would hide such a read.
        const std::vector<u8> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        if (load(cut) != AK_Success) {
            EXPECT_STRNE(AK::SoundEngine::GetLastError(), "") << "cut at " << n;
        }
    }
    for (size_t i = 0; i < good.size(); i += uiStride) {
        // A fresh copy each time keeps the damage to a single byte. The load may still succeed,
        // for instance when the byte belongs to a sample.
        std::vector<u8> bad = good;
        bad[i] ^= 0xFF;
        if (load(bad) != AK_Success) {
            EXPECT_STRNE(AK::SoundEngine::GetLastError(), "") << "byte " << i;
        }
    }
    // Comes last, so it also shows that the failed loads left nothing behind that stands in the
    // way of a good one.
    EXPECT_EQ(load(good), AK_Success);
}

TEST(SoundKitFormats, DamagedBanksAndMediaLoadOrAreRefusedButNeverMisread)
{
    KitRig rig;
    const DWSoundBank bank = RichBank();
    Damage(DWWriteSoundBank(bank), 1, [](const std::vector<u8>& image) {
        AkBankID uiID = 0;
        const AKRESULT eResult =
            AK::SoundEngine::LoadBank(image.data(), static_cast<u32>(image.size()), uiID);
        // Unloads at once so that the next image does not meet a bank already loaded. The ID has
        // to be the one LoadBank returned, since a flipped byte may have changed it.
        if (eResult == AK_Success) {
            EXPECT_EQ(AK::SoundEngine::UnloadBank(uiID, image.data()), AK_Success);
        } else {
            EXPECT_EQ(eResult, AK_InvalidFile);
        }
        return eResult;
    });

    DWSoundClip clip = KitClip(2000, Ramp);
    clip.markers = {{0, "line[en]"}, {1000, "half"}};
    const auto loadMedia = [&](const std::vector<u8>& file) {
        const AKRESULT eResult = rig.LoadMedia(600, file);
        // All images load under ID 600, so it must be free again before the next one.
        if (eResult == AK_Success) {
            EXPECT_EQ(AK::SoundEngine::GEWwiseReleaseSingleMedia(600), AK_Success);
        }
        return eResult;
    };
    Damage(DWWriteSoundPCM(clip), 1, loadMedia);
    Damage(DWWriteSoundVorbis(clip), 7, loadMedia);
}

} // namespace

TEST(SoundKitFormats, SixteenBitSamplesConvertTheSameEightAtATimeAsOneByOne)
{
    // Written by hand, big-endian, and the same bytes read little-endian: nine samples, so that
    // they fill one group of eight and leave one over.
    const u8 kBig[] = {0x80, 0x00, 0x7F, 0xFF, 0x00, 0x01, 0xFF, 0xFF, 0x00,
                       0x00, 0x40, 0x00, 0xC0, 0x00, 0x01, 0x00, 0x00, 0x80};
    // The bytes 7F FF are 32,767 read big-endian, but FF7F, or −129, read little-endian. Dividing
    // a 16-bit value by 32,768 is exact in a float, so the results can be compared for equality.
    const float kAsBig[] = {
        -1.0f, 32767.0f / 32768.0f, 1.0f / 32768.0f,  -1.0f / 32768.0f, 0.0f, 0.5f,
        -0.5f, 256.0f / 32768.0f,   128.0f / 32768.0f};
    const float kAsLittle[] = {128.0f / 32768.0f,
                               -129.0f / 32768.0f,
                               256.0f / 32768.0f,
                               -1.0f / 32768.0f,
                               0.0f,
                               64.0f / 32768.0f,
                               192.0f / 32768.0f,
                               1.0f / 32768.0f,
                               -1.0f};
    float out[9];
    SKConvertPcm16(kBig, 9, true, out);
    EXPECT_THAT(out, testing::ElementsAreArray(kAsBig));
    SKConvertPcm16(kBig, 9, false, out);
    EXPECT_THAT(out, testing::ElementsAreArray(kAsLittle));

    // Every count up to a few groups, from an odd address, against the plain path.
    std::vector<u8> raw(1 + 2 * 40);
    // A fixed seed gives the same bytes on each run. The unsigned product wraps by definition, and
    // the byte is taken from bits 16 to 23 because the low bits of such a generator repeat
    // quickly.
    u32 uiSeed = 7;
    for (u8& b : raw)
        b = static_cast<u8>((uiSeed = uiSeed * 1103515245u + 12345u) >> 16);
    for (const bool bBig : {true, false}) {
        for (size_t n = 0; n <= 40; ++n) {
            // The two fills differ, so a conversion that writes too little shows up as a mismatch.
            // The extra 9.0 at the end lies outside the range of converted samples, from −1 to
            // just under 1, so any write over it is seen.
            std::vector<float> fast(n + 1, 9.0f), plain(n, 7.0f);
            // At n = 40 the input ends with the last of the 81 bytes, so reading a whole group of
            // eight where fewer samples remain would leave the vector.
            SKConvertPcm16(raw.data() + 1, n, bBig, fast.data());
            SKConvertPcm16Plain(raw.data() + 1, n, bBig, plain.data());
            // Compares only the n samples of plain, which leaves the guard value in fast to the
            // next check.
            EXPECT_TRUE(std::equal(plain.begin(), plain.end(), fast.begin())) << n << bBig;
            EXPECT_EQ(fast[n], 9.0f) << "written past the end: " << n;
        }
    }
}
