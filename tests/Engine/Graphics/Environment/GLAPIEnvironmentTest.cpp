/*
 * Checks material animations and the environment table, partly through stored bytes and computed
 * transforms but mostly through the colour of one square ahead of the camera. The animation tests
 * share the Lamp() scenery, start its animations with Play() and let time pass with SeeAfter(),
 * whose colours follow from the key values. Time adds up over the calls of a test, so their order
 * and lengths matter. The table tests also check that bad arguments change nothing.
 */
#include "API/APIMessages.h"
#include "BaseUtils/Stream/BUMemStream.h"
#include "Engine/Animation/ANMaterialAnim.h"
#include "Engine/Graphics/Materials/GRMaterialAnimation.h"
#include "Engine/Graphics/Materials/GRMaterialInfo.h"
#include "Engine/Loading/LDChunk.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Support/APIEntryNames.h"
#include "Support/MathMatchers.h"
#include "Support/MessageLog.h"
#include "TestScenery.h"

namespace {

constexpr BUVector3 kvAhead = {0, 0, 10};

// The order is that of the list in Lamp(), as Play() makes its handle from this number.
enum Animations_e : u32 { kRamp, kSteps, kSpin, kInstant };

/// Its only material starts to loop from black to red in two seconds.
DWScenery Lamp()
{
    constexpr auto kColor = kCMMaterialAnimationType_Color;
    // Blue is in neither the ramp nor the steps, so a blue square means that no animation is
    // acting on it.
    DWMaterial lamp = DWMaterial::Plain("Lamp", 0x0000FFFF);
    // A key value of 0.5 is drawn at full strength, 255. The ramp's red is therefore 255 * t / 2
    // at t seconds.
    lamp.animations = {
        {"Ramp", {{kColor, {{0, {0, 0, 0, 1}}, {2, {0.5f, 0, 0, 1}}}}}, kMaterialAnimFlag_AutoLoop},
        {"Steps",
         {{kColor,
           {{.fTime = 0, .vValue = {0, 0.5f, 0, 1}, .uiHoldFlags = kMaterialKey_Hold},
            {1, {0.5f, 0.5f, 0.5f, 1}}}}},
         kMaterialAnimFlag_AutoOnce},
        {"Spin",
         {{kCMMaterialAnimationType_UV,
           {{.fTime = 0, .vScale = {2, 2}},
            {.fTime = 2, .vTranslation = {0.2f, 0}, .fRotation = kfPi, .vScale = {2, 2}}},
           1,
           {0.5f, 0.25f}}}},
        {"Instant", {{kColor, {{0, {0.5f, 0, 0.5f, 1}}}}}}};
    DWScenery scenery;
    AddMaterial(scenery, lamp);
    scenery.meshes = {{Square(kvAhead), "Lamp"}};
    return scenery;
}

void Play(u32 uiAnim, MaterialAnimPlayFlags_e uiFlags = kMaterialAnimPlay_None,
          GameObjHandle hNotify = kGameObjHandleInvalid)
{
    gpAPIEnvironment->MaterialAnimPlay(kPlace, 0, MakeMaterialAnimHandle(0, uiAnim), uiFlags,
                                       hNotify, nullptr);
}

/// Draws the frame at which that much more time has passed.
GXColor SeeAfter(TestScenery& picture, float fSeconds)
{
    // A frame is 1/30 of a second, and See() draws the last one: 0.3 seconds are 8 frames here and
    // 1 there. The time must be at least one frame, because the count is unsigned and has one
    // taken off.
    picture.RunFrames(static_cast<u32>(std::lround(30 * fSeconds)) - 1);
    return picture.See(kvAhead);
}

} // namespace

TEST(MaterialAnimation, ReadsItsChannelsAsTheyAreStored)
{
    const TestEngine engine;
    const auto info = [](CMMaterialAnimationTypes_e eType, u32 uiIndex, u32 uiKeys, u16 uiVersion) {
        DWBytes out;
        out.U32(eType).U32(uiIndex).U32(uiKeys);
        // The UV type alone carries two more pairs of floats. The second pair is the scale pivot
        // checked below.
        if (eType == kCMMaterialAnimationType_UV)
            out.F32(0.5f).F32(0.5f).F32(0.25f).F32(0.25f);
        return DWChunk(kCMChunkType_MaterialAnim_ChannelInfo, out).Version(uiVersion);
    };
    const auto channel = [](const DWChunk& about, const DWBytes& keys) {
        return DWChunk(kCMChunkType_MaterialAnim_Channel,
                       {about, DWChunk(kCMChunkType_MaterialAnim_Data, keys)});
    };
    // A turn, then a move, then a scale; each key stores only its own part.
    const DWChunk turns =
        channel(info(kCMMaterialAnimationType_UV, 7, 3, 3), DWBytes()
                                                                .F32(0)
                                                                .U32(kMaterialKey_HasRotation)
                                                                .F32(1)
                                                                .F32(1)
                                                                .U32(kMaterialKey_HasTranslation)
                                                                .F32(0.5f)
                                                                .F32(0.25f)
                                                                .F32(2.5f)
                                                                .U32(kMaterialKey_HasScale)
                                                                .F32(2)
                                                                .F32(3));
    const DWChunk tints = channel(info(kCMMaterialAnimationType_Color, 4, 1, 3),
                                  DWBytes().F32(0.5f).U32(0).U32(0x11223344));
    // An older version, whose alpha reference is a whole number: 255 must come out as 1 in the
    // last component of the key's vector.
    const DWChunk oldTest = channel(info(kCMMaterialAnimationType_AlphaTest, 1, 1, 2),
                                    DWBytes().F32(0.25f).U32(0).U32(255));
    // Neither info nor data inside; it must still load, as a channel without keys.
    const DWChunk empty(kCMChunkType_MaterialAnim_Channel);
    const DWChunk header =
        DWChunk(kCMChunkType_MaterialAnim_Header, DWBytes().U32(4).U32(1).U32(5)).Version(3);

    const DWBytes bytes =
        DWChunk(kCMChunkType_MaterialAnim, {header, turns, tints, oldTest, empty}).Bytes();
    // The stream reads from the bytes by span, so they are kept in a variable that outlives it.
    BUMemStream stream(bytes.Span());
    LDChunk chunk;
    GRMaterialAnimation anim;
    // The order matters: Load() works from the chunk that Read() has just filled.
    ASSERT_TRUE(chunk.Read(stream) && anim.Load(chunk, stream));
    EXPECT_EQ(anim.muiFlags, kMaterialAnimFlag_AutoLoop | kMaterialAnimFlag_KeysInOneBlock);
    // The time of the latest key in any channel, here the scale at 2.5; the others end at 0.5 and
    // 0.25.
    EXPECT_EQ(anim.GetDuration(), 2.5f);
    ASSERT_EQ(anim.mpChannels.GetCount(), 4u);

    const MaterialAnimChannel& uv = anim.mpChannels[0];
    // Stored as 7 but loaded as 0, as is the 4 of the tints further down, while the old channel's
    // 1 is kept.
    EXPECT_EQ(uv.uiChannel, 0u);
    EXPECT_EQ(uv.vScalePivot, BUVector2(0.25f, 0.25f));
    ASSERT_EQ(uv.pKeyFrameData.GetCount(), 3u);
    const auto& last = uv.pKeyFrameData[2].Transform;
    EXPECT_EQ(uv.pKeyFrameData[1].Transform.fRotation, 1);
    // A part that no key has set yet has its neutral value, here a scale of 1.
    EXPECT_EQ(uv.pKeyFrameData[1].Transform.vScale, BUVector2(1, 1));
    // A part that a key does not store is carried on from the key before: the last one stores a
    // scale, yet has the turn of the first and the move of the second.
    EXPECT_EQ(last.fRotation, 1);
    EXPECT_EQ(last.vTrans, BUVector2(0.5f, 0.25f));
    EXPECT_EQ(last.vScale, BUVector2(2, 3));

    EXPECT_EQ(anim.mpChannels[1].uiChannel, 0u);
    EXPECT_EQ(anim.mpChannels[1].pKeyFrameData[0].uiData, 0x11223344u);
    EXPECT_EQ(anim.mpChannels[2].uiChannel, 1u);
    EXPECT_EQ(anim.mpChannels[2].pKeyFrameData[0].vData, BUVector4(0, 0, 0, 1));
    EXPECT_TRUE(anim.mpChannels[3].pKeyFrameData.IsEmpty());
}

TEST(MaterialAnimation, LoopsPausesAndRunsBackwards)
{
    TestScenery picture(Lamp());
    const APIEnvironment& api = *gpAPIEnvironment;
    EXPECT_EQ(api.MaterialAnimGetCount(kPlace, 0), 4u);
    EXPECT_EQ(api.MaterialAnimGetDuration(kPlace, 0), 2.0f);
    EXPECT_EQ(api.FindMaterialAnimHandleFromCRC(kPlace, 0, "Spin"_crc), kSpin);

    api.MaterialAnimSetTime(kPlace, 0, 0);
    // 5.5 seconds into a loop of 2 is 1.5 seconds into the cycle: 255 * 1.5 / 2 = 191.
    EXPECT_THAT(SeeAfter(picture, 5.5f), LooksLike(191, 0, 0));

    api.MaterialAnimPause(kPlace, 0, true);
    EXPECT_THAT(SeeAfter(picture, 0.3f), LooksLike(191, 0, 0));
    // Setting the time works during a pause and does not end it. The colour is that of 0.5
    // seconds, 64, and stays there.
    api.MaterialAnimSetTime(kPlace, 0, 0.5f);
    EXPECT_THAT(SeeAfter(picture, 0.3f), LooksLike(64, 0, 0));

    api.MaterialAnimPause(kPlace, 0, false);
    api.MaterialAnimSetSpeedScale(kPlace, 0, -3);
    // Half a second at speed -3 goes back by 1.5, from 0.5 to -1. That wraps round to 1 second in
    // the cycle of 2, which gives 128.
    EXPECT_THAT(SeeAfter(picture, 0.5f), LooksLike(128, 0, 0));

    // Pausing the package stops the animation's clock too, without a pause of its own.
    gpPackageMgrPtr->GetPackage(kLevel)->muiPausedMask = 1;
    EXPECT_THAT(SeeAfter(picture, 0.3f), LooksLike(128, 0, 0));
    gpPackageMgrPtr->GetPackage(kLevel)->muiPausedMask = 0;

    // A single key at time 0 makes a loop of no length, which has to show its key rather than wrap
    // forever.
    Play(kInstant, kMaterialAnimPlay_Loop);
    EXPECT_THAT(SeeAfter(picture, 0.1f), LooksLike(255, 0, 255));
    api.MaterialAnimStop(kPlace, 0);
    // Stopping gives the material its own colour back instead of leaving the last animated one.
    EXPECT_THAT(SeeAfter(picture, 0.1f), LooksLike(0, 0, 255));
}

TEST(MaterialAnimation, ChainsAfterTheCycleAndReportsItsEnd)
{
    TestScenery picture(Lamp());
    MessageLog log;
    Play(kRamp, kMaterialAnimPlay_Loop);
    // The ramp is playing, so this call must do nothing; otherwise the square would turn purple.
    Play(kInstant, kMaterialAnimPlay_NoInterrupt);
    // Waits for the ramp's current cycle to end at 2 seconds, although the ramp is looping.
    Play(kSteps, kMaterialAnimPlay_Chain | kMaterialAnimPlay_Notify, log.GetHandle());
    EXPECT_THAT(SeeAfter(picture, 1.5f), LooksLike(191, 0, 0));
    // At 2.8 seconds the steps are at 0.8. Their first key is held until the next at 1, so the
    // green is still pure and not blended towards white.
    EXPECT_THAT(SeeAfter(picture, 1.3f), LooksLike(0, 255, 0));
    EXPECT_TRUE(log.Take().empty());
    // At 3.3 seconds the steps are over. The last key stays on show, and the message has come
    // once.
    EXPECT_THAT(SeeAfter(picture, 0.5f), LooksLike(255, 255, 255));
    EXPECT_THAT(log.Take(),
                testing::ElementsAre(MessageLog::Entry{kMessage_MaterialAnimEnd, kSteps}));
}

TEST(MaterialAnimation, TurnsAndScalesATextureAboutItsPivot)
{
    TestScenery picture(Lamp());
    Play(kSpin);
    // One second is half of the animation, hence half of its turn by pi and of its move by 0.2.
    picture.Octree().UpdateEnvMatAnim(1.0f);
    const ANMaterialAnimResult& result =
        picture.Octree().GetMaterialInfo(0)->pMaterialAnim->GetAnimResult();
    // The channel was given index 1, so the flag and the transform are those of the second UV set,
    // not the first.
    EXPECT_EQ(result.uiFlags, kMatAnimResult_UV0 << 1);

    // A quarter turn, twice the size, and 0.1 along.
    EXPECT_THAT(result.UVTransform[1].TransformPoint({0.5f, 0.75f, 0}),
                IsNear({0.6f, 0.75f, 0}, 1e-5f));
    // One unit to the right of the pivot becomes two units along v, which shows the quarter turn
    // and the doubling together.
    EXPECT_THAT(result.UVTransform[1].TransformPoint({1.5f, 0.75f, 0}),
                IsNear({0.6f, 2.75f, 0}, 1e-5f));
}

TEST(EnvironmentTable, HidesSwapsAndMasks)
{
    DWScenery scenery = Primaries();
    AddMaterial(scenery, DWMaterial::Plain("Glass", 0xFFFFFF80));
    scenery.meshes = {{Square(kvAhead), "Red"}};
    TestScenery picture(scenery);
    const APIEnvironment& api = *gpAPIEnvironment;
    EXPECT_EQ(api.FindEnvironmentFromCRC("Place"_crc), kPlace);
    EXPECT_EQ(api.FindMaterialIndexFromCRC(kPlace, "Blue"_crc), 2u);

    // Each step builds on the state left by those before it. An empty colour stands for black,
    // when the square is not drawn.
    const std::pair<std::function<void()>, GXColor> steps[] = {
        {[&] { api.MaterialSwap(kPlace, 0, 1); }, {0, 255, 0, 0}},
        {[&] { api.MaterialSwap(kPlace, 0, 3); }, {0, 255, 0, 0}},
        {[&] { api.MaterialSwap(kPlace, 0, 4); }, {0, 255, 0, 0}},
        {[&] { api.MaterialSwap(kPlace, 0, 0); }, {255, 0, 0, 0}},
        {[&] { api.MaterialSetEnable(kPlace, 0, false); }, {}},
        {[&] { api.MaterialSetEnable(kPlace, 0, true); }, {255, 0, 0, 0}},
        {[&] { api.SetRenderCamMask(kPlace, 0); }, {}},
        {[&] { api.Activate(kPlace, kEnvType_None); }, {}},
        {[&] { api.SetRenderCamMask(kPlace, 1); }, {}},
        {[&] { api.Activate(kPlace, kEnvType_Render); }, {255, 0, 0, 0}}};
    // Swapping to the half transparent glass at 3 or to the missing material 4 keeps the green of
    // the first swap, and swapping 0 with itself brings the red back. Near the end, the mask alone
    // is not enough: the square stays hidden until the environment is active again.
    for (const auto& step : steps) {
        step.first();
        EXPECT_THAT(picture.See(kvAhead), LooksLike(step.second.r, step.second.g, step.second.b))
            << &step - steps;
    }
}

TEST(EnvironmentTable, KeepsTextsAndIgnoresBadArguments)
{
    TestScenery picture(Primaries());
    const APIEnvironment& api = *gpAPIEnvironment;
    api.MaterialSetText(kPlace, 1, kStringHandleInvalid, 5);
    api.MaterialSetText(kPlace, 1, kStringHandleInvalid);
    api.MaterialSetFormatedText(kPlace, 1, u"Hello");
    api.MaterialSetText(kPlace, 3, kStringHandleInvalid);
    // Repeated texts for material 1 share one record, and the call for material 3 adds none.
    EXPECT_EQ(gpGraphicsMgrPtr->mMatText3DInfoList.GetCount(), 1u);

    char16_t text[8] = u"unset";
    // Neither a buffer of size 0 nor a material without text may touch the caller's buffer.
    api.MaterialGetText(kPlace, 1, text, 0);
    api.MaterialGetText(kPlace, 0, text, 8);
    EXPECT_EQ(std::u16string(text), u"unset");
    // The size includes the terminator, so 4 leaves room for three letters.
    api.MaterialGetText(kPlace, 1, text, 4);
    EXPECT_EQ(std::u16string(text), u"Hel");

    BUVector4 vColor{};
    api.MaterialSetTextAlternateColor(kPlace, 1, 3, {2, 0.5f, -1, 1});
    api.MaterialGetTextAlternateColor(kPlace, 1, 3, vColor);
    // Slot 4 is out of range: the write is dropped, and the read leaves the colour from slot 3 in
    // place.
    api.MaterialSetTextAlternateColor(kPlace, 1, 4, {});
    api.MaterialGetTextAlternateColor(kPlace, 1, 4, vColor);
    // Components are limited to 0 and 1 and kept in steps of 1/255, so 0.5 comes back as 128 /
    // 255.
    EXPECT_EQ(vColor, BUVector4(1, 128 / 255.0f, 0, 1));

    // An existing material answers with an empty name, whereas a missing environment answers with
    // null below.
    EXPECT_STREQ(api.MaterialGetName(kPlace, 2), "");
    EXPECT_EQ(api.MaterialAnimGetSpeedScale(kPlace, 0), 0.0f);
    for (const EnvironmentHandle hMissing : {kEnvironmentHandleInvalid, kPlace + 1}) {
        api.MaterialAnimPlay(hMissing, 0, 0, kMaterialAnimPlay_None, kGameObjHandleInvalid,
                             nullptr);
        EXPECT_EQ(api.MaterialGetCount(hMissing), 0u);
        EXPECT_EQ(api.MaterialGetName(hMissing, 0), nullptr);
        EXPECT_EQ(api.MaterialGetTextStyle(hMissing, 0), kResourceHandleInvalid);
    }
}

TEST(EnvironmentTable, KeepsItsBinaryOrder)
{
    // Position counts as much as spelling here, so a new entry changes the expected string
    // wherever it is put.
    EXPECT_STREQ(
        API_ENTRY_NAMES(APIEnvironment),
        "FindEnvironmentFromCRC Activate SetRenderCamMask GetRenderCamMask "
        "FindMaterialIndexFromCRC MaterialSetEnable MaterialSwap MaterialSetAlphaWrite "
        "FindMaterialAnimHandleFromCRC MaterialAnimPlay MaterialAnimPause MaterialAnimStop "
        "MaterialAnimGetDuration MaterialAnimSetTime MaterialAnimSetSpeedScale "
        "MaterialAnimGetSpeedScale MaterialSetText MaterialGetText MaterialSetTextStyle "
        "MaterialGetTextStyle MaterialSetTextAlternateColor MaterialGetTextAlternateColor "
        "FindOccluderIndexFromCRC OccluderRegister OccluderUnregister MaterialGetCount "
        "MaterialGetName MaterialSetFormatedText MaterialAnimGetCount MaterialAnimGetHandle "
        "EnvInstanceFadeAlongRaycast EnvInstanceSetFadeTime EnvInstanceSetFadeOpacity "
        "GetResources OccluderSetMinThreshold OccluderGetMinThreshold");
}
