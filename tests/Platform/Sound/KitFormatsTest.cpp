#include "KitRig.h"

#include <gmock/gmock.h>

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
    Bytes& U16(u16 x) { return U8(u8(x >> 8)).U8(u8(x)); }
    Bytes& U32(u32 x) { return U16(u16(x >> 16)).U16(u16(x)); }
    Bytes& F32(float f)
    {
        u32 x;
        std::memcpy(&x, &f, 4);
        return U32(x);
    }
    Bytes& Tag(const char (&t)[5]) { return U8(t[0]).U8(t[1]).U8(t[2]).U8(t[3]); }
    Bytes& Raw(const std::vector<u8>& b)
    {
        v.insert(v.end(), b.begin(), b.end());
        return *this;
    }
};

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
    for (u32 f : {1u, 57u, 99u, 4799u})
        EXPECT_NEAR(mix[2 * (uiStart + f - 1) + 1],
                    std::lround(Ramp(f) * 32767.0f) / 32768.0f * fGain, 1e-6)
            << f;
}

TEST(SoundKitFormats, BadBanksAreRefusedWithAReason)
{
    KitRig rig;
    const std::vector<u8> good = DWWriteSoundBank(KitBank());
    struct Case {
        const char* pszWhat;
        std::vector<u8> image;
        const char* pszReason;
    };
    std::vector<Case> cases;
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
    DWSoundBank loop = KitBank();
    loop.nodes.push_back({.uiID = 101, .eType = kDWSoundNode_Random, .children = {{1, 102}}});
    loop.nodes.push_back({.uiID = 102, .eType = kDWSoundNode_Random, .children = {{1, 101}}});
    cases.push_back({"cycle", DWWriteSoundBank(loop), "contains itself"});
    DWSoundBank badMedia = KitBank();
    badMedia.media.push_back(
        {.uiID = 500, .bytes = {'R', 'I', 'F', 'X', 0, 0, 0, 4, 'W', 'A', 'V', 'E', 1}});
    cases.push_back({"held media", DWWriteSoundBank(badMedia), "media 0x000001F4"});

    for (const Case& c : cases) {
        AkBankID uiID = 1;
        EXPECT_EQ(AK::SoundEngine::LoadBank(c.image.data(), static_cast<u32>(c.image.size()), uiID),
                  AK_InvalidFile)
            << c.pszWhat;
        EXPECT_EQ(uiID, AK_INVALID_UNIQUE_ID);
        EXPECT_THAT(AK::SoundEngine::GetLastError(), HasSubstr(c.pszReason)) << c.pszWhat;
    }
    EXPECT_EQ(rig.Post(10), AK_INVALID_PLAYING_ID) << "nothing of them was kept";
}

/// A media file's format chunk, patched.
std::vector<u8> WithFormat(u16 uiTag, u16 uiBits, u32 uiFormatSize)
{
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
    std::free(pBlock);

    // Nothing of them plays: the event finds no media and ends at once.
    rig.Load(KitBank());
    ASSERT_NE(rig.Post(10), AK_INVALID_PLAYING_ID);
    rig.Run(0.05);
    const auto mix = rig.Finish();
    EXPECT_EQ(FirstSound(mix), mix.size() / 2);
    ASSERT_EQ(rig.Calls().size(), 1u);
    EXPECT_EQ(rig.Calls()[0].eType, AK_EndOfEvent);
}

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
    double dError = 0.0, dSignal = 0.0;
    for (u32 f = 0; f < 24000; ++f) {
        const double d = mix[2 * (uiStart + f)] - clip.samples[f];
        dError += d * d;
        dSignal += double{clip.samples[f]} * clip.samples[f];
    }
    EXPECT_LT(dError / dSignal, 0.01) << "within 20 dB of the source";
}

} // namespace
