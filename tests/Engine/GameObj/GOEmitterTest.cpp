/*
 * Checks emitters through the public emitter API: how many particles live, where fields push them,
 * how they are drawn and which records are refused at loading. A test writes particle types and
 * emitters to a disc, then Start builds the picture from it and runs two frames. Emitters are
 * paused unless asked otherwise, so time passes for them through SimulateUpdate in steps of known
 * length. Results are read as a particle count, as the box around the particle centres, or as a
 * pixel of a freshly drawn picture.
 */
#include "Engine/GameObj/GOEmitter.h"

#include "API/APIEmitter.h"
#include "API/APIGameObj.h"
#include "DiscWriter/DWBytes.h"
#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWEmitter.h"
#include "DiscWriter/DWParticleType.h"
#include "DiscWriter/DWTexture.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Loading/CMChunkTypes.h"
#include "Support/MathMatchers.h"
#include "Support/TestPicture.h"

#include <cmath>

namespace {

// Sixty of these steps make one second of simulated time.
constexpr float kStep = 1.0f / 60.0f;

/// The plane of the pictures, in front of a camera at the origin.
constexpr float kDepth = 20.0f;

/// Born still, where it is asked for, and living for ever as far as a test goes.
const EmissionParams kStill = {.uiMaxParticles = 4096};

// All four keys are the same and the life is 100 seconds, so size and colour stay put and no
// particle dies within a test unless the test changes the lifetime.
DWParticleTypeDesc Square(float fSize, const BUVector4& vColor)
{
    return {.fMinLifetime = 100.0f,
            .fMaxLifetime = 100.0f,
            .sizes = {{fSize, fSize}, {fSize, fSize}, {fSize, fSize}, {fSize, fSize}},
            .colors = {vColor, vColor, vColor, vColor}};
}

// Holds the disc, the running picture and the last image. Types and emitters go on the disc before
// Start, because the picture is built from the disc there; the lookups and the API calls work
// after it.
class Emitters : public testing::Test {
protected:
    void AddType(const std::string& name, const DWParticleTypeDesc& desc)
    {
        disc.Main().Add(DWParticleType(name, desc));
    }

    /// Paused, so that only the test moves its particles, unless it is to run with the frames.
    void AddEmitter(const std::string& name, const DWEmitter& emitter,
                    const BUVector3& vPlace = {0, 0, kDepth}, bool bRunning = false)
    {
        disc.Main().Add(emitter.Resource({.name = name,
                                          .local = BUMatrix::Translation(vPlace),
                                          .uiFlags = bRunning ? kGOFlag_None : kGOFlag_Paused}));
    }

    void Start()
    {
        picture.emplace(disc);
        picture->RunFrames(2);
    }

    // The handle is looked up by the CRC of the name at each call, so tests pass names around and
    // keep no handles across loading.
    static GameObjHandle H(const std::string& name)
    {
        return gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Emitter, DWNameCRC(name));
    }
    static GOEmitter& Obj(const std::string& name)
    {
        return *static_cast<GOEmitter*>(gpGameObjMgrPtr->FindObj(H(name)));
    }
    static const APIEmitter& API() { return *gpAPIEmitter; }

    static u32 Count(const std::string& name)
    {
        return API().GetGlobalParticleCount(H(name), nullptr);
    }
    /// Of the particles' centres.
    static BUBox Box(const std::string& name)
    {
        // Asks for emission 0 alone. With one living particle the middle of the box is the place
        // of that particle, which is how the tests on fields read a position.
        BUBox box{};
        API().GetEmissionBoundingBox(H(name), nullptr, 0, box);
        return box;
    }

    // Draws a new picture at every call, so a change made through the API shows without a separate
    // step; the image is kept in the fixture.
    GXColor At(const BUVector3& vPoint)
    {
        image = picture->Draw();
        return picture->At(image, vPoint);
    }

    DWDisc disc;
    std::optional<TestPicture> picture;
    GXImage image;
};

// Births and deaths balance at 100 a second times 2 seconds = 200. After the first second nothing
// has died yet, so there are 100. The limit of 1000 is far off and plays no part.
TEST_F(Emitters, AHundredASecondThatLiveTwoSecondsSettleNearTwoHundred)
{
    DWParticleTypeDesc type = Square(0.1f, {1, 1, 1, 1});
    type.fMinLifetime = type.fMaxLifetime = 2.0f;
    AddType("dot", type);
    AddEmitter("rain",
               {.emissions = {{"rain", "dot", {.uiMaxParticles = 1000, .fFrequency = 100.0f}}}});
    Start();

    API().SimulateUpdate(H("rain"), nullptr, 60, kStep);
    EXPECT_NEAR(Count("rain"), 100, 1);
    for (u32 uiSecond = 2; uiSecond <= 6; ++uiSecond) {
        API().SimulateUpdate(H("rain"), nullptr, 60, kStep);
        EXPECT_NEAR(Count("rain"), 200, 2) << uiSecond;
    }
}

TEST_F(Emitters, BurstsAndStartsAndStopsWhenItsTimingSays)
{
    AddType("dot", Square(0.1f, {1, 1, 1, 1}));
    const EmissionParams timed = {.uiMaxParticles = 1000,
                                  .fFrequency = 60.0f,
                                  .fEmitStart = 1.0f,
                                  .fEmitDuration = 0.5f,
                                  .uiBurst = 25};
    AddEmitter("timed", {.emissions = {{"timed", "dot", timed}}});
    AddEmitter("capped",
               {.emissions = {{"capped", "dot", {.uiMaxParticles = 7, .fFrequency = 600.0f}}}});
    Start();

    // 59 steps are just short of the start at one second, and two more pass it, giving the burst
    // of 25 and about one regular particle.
    API().SimulateUpdate(H("timed"), nullptr, 59, kStep);
    EXPECT_EQ(Count("timed"), 0u);
    API().SimulateUpdate(H("timed"), nullptr, 2, kStep);
    EXPECT_NEAR(Count("timed"), 25 + 1, 1);
    API().SimulateUpdate(H("timed"), nullptr, 120, kStep);
    // Half a second at 60 a second adds 30 to the burst, 55 in all. The rest of the two seconds
    // adds nothing, and nobody dies, as the particles live for 100.
    EXPECT_NEAR(Count("timed"), 25 + 30, 1);

    API().SimulateUpdate(H("capped"), nullptr, 60, kStep);
    // A second at 600 a second would give 600 particles, but the limit of 7 holds.
    EXPECT_EQ(Count("capped"), 7u);
}

TEST_F(Emitters, EachFieldMovesAStillParticleAsMechanicsSays)
{
    AddType("dot", Square(0.1f, {1, 1, 1, 1}));
    AddEmitter("e", {.emissions = {{"e", "dot", kStill}}});
    Start();

    // The particle starts at rest one metre from the field along x, and runs for a second.
    const BUVector3 vStart = {1, 0, kDepth};
    // One run of the test. Only the length of the velocity is used, as the impulse; its direction
    // is that in which the emission throws its particles, here up along y.
    struct Case {
        APIEmitterField_Fan field; ///< Wide enough for every kind.
        BUVector3 vVelocity;
        BUVector3 vExpected;
    };
    const auto Field = [](EmitterField_FieldType_e eKind, const BUVector3& vDirection,
                          float fMagnitude) {
        APIEmitterField_Fan field;
        field.uiType = eKind;
        field.position = {0, 0, kDepth};
        field.direction = vDirection;
        field.fMagnitude = fMagnitude;
        return field;
    };
    // Under drag the speed falls as e^(-kt), so the way covered is v * (1 - e^(-kt)) / k. With v =
    // 3, k = 0.5 and one second that is about 2.36, against 3 without drag.
    const float fDragged = 3.0f * (1.0f - std::exp(-0.5f)) / 0.5f;
    // From rest, a constant push a moves a particle by a / 2 in one second: 10 gives 5 down, 4
    // gives 2 along z, and the radial 2 gives 1 straight out along x.
    const Case cases[] = {
        {Field(kEmitterField_FieldType_Gravity, -kvAxisY, 10.0f), kvZero, vStart - kvAxisY * 5},
        {Field(kEmitterField_FieldType_Fan, kvAxisZ, 4.0f), kvZero, vStart + kvAxisZ * 2},
        {Field(kEmitterField_FieldType_Radial, kvAxisY, 2.0f), kvZero, vStart + kvAxisX},
        {Field(kEmitterField_FieldType_Drag, kvAxisY, 0.5f), kvAxisY * 3,
         vStart + kvAxisY * fDragged},
    };
    for (const Case& c : cases) {
        // The particle of the case before has to go first, or the box would span two and its
        // middle would belong to neither.
        API().KillParticles(H("e"), nullptr);
        EmissionParamsV2 params;
        // The parameters are read before they are written back, so that only the impulse changes.
        // This comes before the particle is added, since the impulse is its speed at birth.
        API().GetEmissionParams(H("e"), nullptr, 0, params);
        params.fImpulseMin = params.fImpulseMax = Length(c.vVelocity);
        API().SetEmissionParams(H("e"), nullptr, 0, params);
        ASSERT_TRUE(API().SetFieldParams(H("e"), nullptr, c.field.uiType, &c.field));
        API().EnableField(H("e"), nullptr, c.field.uiType, true);
        API().AddParticle(H("e"), nullptr, 0, vStart);
        API().SimulateUpdate(H("e"), nullptr, 60, kStep);
        // The field is switched off again, so that the next case is moved by its own field alone.
        API().EnableField(H("e"), nullptr, c.field.uiType, false);
        // The tolerance is tight enough to tell how the steps are integrated: adding speed first
        // and then moving by it would drop the particle 5.083 under gravity, not 5.
        EXPECT_THAT(Box("e").mOrigin, IsNear(c.vExpected, 0.02f)) << c.field.uiType;
    }
}

TEST_F(Emitters, AVortexTurnsParticlesRoundItsAxisAndRespectsItsVolumes)
{
    AddType("dot", Square(0.1f, {1, 1, 1, 1}));
    AddEmitter("e", {.emissions = {{"e", "dot", kStill}}});
    Start();

    APIEmitterField_Vortex vortex;
    vortex.position = {0, 0, kDepth};
    vortex.direction = kvAxisY;
    vortex.fMagnitude = 1.0f;
    ASSERT_TRUE(API().SetFieldParams(H("e"), nullptr, 5, &vortex));
    API().EnableField(H("e"), nullptr, 5, true);
    API().AddParticle(H("e"), nullptr, 0, {1, 0, kDepth});
    // Six steps are a tenth of a second. The path is then so short that its curve does not matter
    // and the push can be taken as straight.
    API().SimulateUpdate(H("e"), nullptr, 6, kStep);
    // Anticlockwise seen from above: from +x towards -z, by half the push times t squared.
    EXPECT_THAT(Box("e").mOrigin, IsNear({1, 0, kDepth - 0.5f * 0.01f}, 1e-4f));

    // Outside its box the field does nothing.
    vortex.uiBoundingVolumeMask = kEmitterField_BoundingVolume_Box;
    // The box is centred on the axis and 0.5 in size, so the particle at x = 1 is outside it. The
    // tolerance of 1e-6 leaves no room for even the 0.005 that the vortex moved it before.
    vortex.effectBoxPosition = {0, 0, kDepth};
    vortex.effectBoxDimentions = {0.5f, 0.5f, 0.5f};
    ASSERT_TRUE(API().SetFieldParams(H("e"), nullptr, 5, &vortex));
    API().KillParticles(H("e"), nullptr);
    API().AddParticle(H("e"), nullptr, 0, {1, 0, kDepth});
    API().SimulateUpdate(H("e"), nullptr, 6, kStep);
    EXPECT_THAT(Box("e").mOrigin, IsNear({1, 0, kDepth}, 1e-6f));
}

TEST_F(Emitters, SimulatedFramesEqualRealOnesAndInstancesAreLeftAlone)
{
    AddType("dot", Square(0.1f, {1, 1, 1, 1}));
    const EmissionParams upwards = {
        .uiMaxParticles = 500, .fFrequency = 45.0f, .fImpulseMin = 2.0f, .fImpulseMax = 2.0f};
    const DWEmitter emitter = {.emissions = {{"up", "dot", upwards}}, .fields = {{}}};
    AddEmitter("real", emitter, {0, 0, kDepth}, true);
    AddEmitter("simulated", emitter, {0, 0, kDepth});
    AddEmitter("twin", emitter, {5, 0, kDepth});
    Start();
    API().InstanciateFrom(H("twin"), nullptr, H("real"), nullptr);
    ASSERT_TRUE(API().GetFlags(H("twin"), nullptr) & kEmitterFlag_Instance);
    // The running emitter has already had particles from the frames of Start, while the paused one
    // has not. It is emptied and both are reset here, so that they begin alike.
    API().KillParticles(H("real"), nullptr);
    for (const char* name : {"real", "simulated"})
        API().Reset(H(name), nullptr, 0);

    // Frames take what time they take, and the simulation is given the same steps.
    for (u32 i = 0; i < 90; ++i) {
        picture->RunFrames();
        // The time is read after the frame has run, so the simulated emitter gets the very step
        // that the real one has just taken.
        const float fFrameTime = gpEngineMgrPtr->mEngineTimer.mfUnscaledDelta;
        API().SimulateUpdate(H("simulated"), nullptr, 1, fFrameTime);
        // Updating an instance must do nothing. If it passed the step on to its source, the real
        // emitter would run at double speed and its count would no longer match the simulated one.
        API().SimulateUpdate(H("twin"), nullptr, 1, fFrameTime);
    }
    ASSERT_GT(Count("real"), 40u);
    EXPECT_EQ(Count("simulated"), Count("real"));
    EXPECT_THAT(Box("simulated").mOrigin, IsNear(Box("real").mOrigin, 1e-4f));
    EXPECT_THAT(Box("simulated").mHalfDims, IsNear(Box("real").mHalfDims, 1e-4f));
    // The instance still shows what its source has, no more.
    EXPECT_EQ(Count("twin"), Count("real"));
}

TEST_F(Emitters, AParticleIsDrawnAsItsCurvesSayAtEachPointOfItsLife)
{
    DWParticleTypeDesc type = Square(0.0f, {1, 0, 0, 1});
    type.fMinLifetime = type.fMaxLifetime = 2.0f;
    // With all three times at 1 the whole life lies between key 0 and key 1, so half way through
    // is the plain mean of the two.
    type.fTimes[0] = type.fTimes[1] = type.fTimes[2] = 1.0f;
    type.sizes[0] = {4, 1};
    type.sizes[1] = {2, 3};
    type.colors[1] = {0, 0, 1, 1};
    type.fAngles[1] = kfPi;
    AddType("bar", type);
    AddEmitter("e", {.emissions = {{"e", "bar", kStill}}});
    Start();
    API().AddParticle(H("e"), nullptr, 0, {0, 0, kDepth});

    // At birth: red, four wide and one high.
    EXPECT_THAT(At({1.8f, 0, kDepth}), IsRGB(255, 0, 0));
    EXPECT_THAT(At({0, 0.7f, kDepth}), IsRGB(0, 0, 0));

    // Half way through its life: half red and half blue, three by two, turned a quarter.
    API().SimulateUpdate(H("e"), nullptr, 60, kStep);
    // The mean size is 3 by 2 and the angle is half of pi, a quarter turn, so the long side stands
    // upright. It reaches 1.5 up and 1 sideways: 1.3 is inside and 1.7 outside, 0.8 inside and 1.2
    // outside.
    EXPECT_THAT(At({0, 1.3f, kDepth}), IsRGB(128, 0, 128));
    EXPECT_THAT(At({0, 1.7f, kDepth}), IsRGB(0, 0, 0));
    EXPECT_THAT(At({0.8f, 0, kDepth}), IsRGB(128, 0, 128));
    EXPECT_THAT(At({1.2f, 0, kDepth}), IsRGB(0, 0, 0));

    // Its emission's opacity blends it over the black behind.
    API().SetEmissionOpacity(H("e"), nullptr, 0, 0.5f);
    EXPECT_THAT(At({0, 0, kDepth}), IsRGB(64, 0, 64));

    // Together with the 60 steps before, this makes 121, one more than the 120 of its two seconds,
    // so the particle is dead and no longer counted.
    API().SimulateUpdate(H("e"), nullptr, 61, kStep);
    EXPECT_THAT(At({0, 0, kDepth}), IsRGB(0, 0, 0));
    EXPECT_EQ(Count("e"), 0u);
}

// A key colour above 1 brightens the texture instead of stopping at it: 1.6 times a grey of 128
// is about 205, where a colour held to 1 would leave the grey as it is. Keys that stay within 1
// draw the texture times the colour, as ever.
TEST_F(Emitters, KeyColoursAboveOneBrightenTheirTexture)
{
    constexpr GXColor kGrey = {128, 128, 128, 255};
    disc.Main().Add(DWTexture("grey", GXImage{2, 2, {kGrey, kGrey, kGrey, kGrey}}));
    DWParticleTypeDesc bright = Square(2.0f, {1.6f, 0.8f, 0.4f, 1.0f});
    bright.texture = "grey";
    DWParticleTypeDesc plain = Square(2.0f, {1.0f, 0.8f, 0.4f, 1.0f});
    plain.texture = "grey";
    AddType("bright", bright);
    AddType("plain", plain);
    // Both types are emissions of one emitter, so AddParticle chooses between them by index: 0 for
    // the bright one, 1 for the plain one.
    AddEmitter("e", {.emissions = {{"bright", "bright", kStill}, {"plain", "plain", kStill}}});
    Start();
    API().AddParticle(H("e"), nullptr, 0, {-2, 0, kDepth});
    API().AddParticle(H("e"), nullptr, 1, {2, 0, kDepth});

    EXPECT_THAT(At({-2, 0, kDepth}), IsRGB(205, 102, 51));
    EXPECT_THAT(At({2, 0, kDepth}), IsRGB(128, 102, 51));
}

TEST_F(Emitters, ItsTextureAnimationShowsEachFrameInTurn)
{
    // Each frame's middle falls between two texels of its own colour, whatever the filter.
    constexpr GXColor kRedTexel = {255, 0, 0, 255}, kGreenTexel = {0, 255, 0, 255};
    GXImage texels{4, 1, {kRedTexel, kRedTexel, kGreenTexel, kGreenTexel}};
    disc.Main().Add(DWTexture("halves", texels));
    DWParticleTypeDesc type = Square(2.0f, {1, 1, 1, 1});
    type.texture = "halves";
    type.uiFrameCount = 2;
    type.fFramesPerSecond = 1.0f;
    // Each frame lists the four corners of its half of the texture: the left, red half for frame 0
    // and the right, green half for frame 1.
    type.frames = {{0, {{0, 0}, {0.5f, 0}, {0.5f, 1}, {0, 1}}},
                   {1, {{0.5f, 0}, {1, 0}, {1, 1}, {0.5f, 1}}}};
    AddType("flag", type);
    AddEmitter("e", {.emissions = {{"e", "flag", kStill}}});
    Start();
    picture->RunFrames(4);
    API().AddParticle(H("e"), nullptr, 0, {0, 0, kDepth});

    EXPECT_THAT(At({0, 0, kDepth}), IsRGB(255, 0, 0));
    // 70 steps are about 1.17 seconds, well inside the second frame. Another 60 bring it to 2.17,
    // where the animation has wrapped round to the first.
    API().SimulateUpdate(H("e"), nullptr, 70, kStep);
    EXPECT_THAT(At({0, 0, kDepth}), IsRGB(0, 255, 0));
    API().SimulateUpdate(H("e"), nullptr, 60, kStep);
    EXPECT_THAT(At({0, 0, kDepth}), IsRGB(255, 0, 0));
}

TEST_F(Emitters, AnInstanceDrawsItsSourcesParticlesAtItsOwnPlace)
{
    AddType("dot", Square(1.0f, {0, 1, 0, 1}));
    AddEmitter("source", {.emissions = {{"e", "dot", kStill}}}, {-3, 0, kDepth});
    AddEmitter("twin", {.emissions = {{"e", "dot", kStill}}}, {3, 2, kDepth});
    Start();
    API().InstanciateFrom(H("twin"), nullptr, H("source"), nullptr);
    // The particle is 1 above its source at (-3, 0). The twin stands at (3, 2), so it must show
    // the particle at (3, 3).
    API().AddParticle(H("source"), nullptr, 0, {-3, 1, kDepth});
    picture->RunFrames();

    EXPECT_THAT(At({-3, 1, kDepth}), IsRGB(0, 255, 0));
    EXPECT_THAT(At({3, 3, kDepth}), IsRGB(0, 255, 0));

    // Once it is no instance the twin has no particles to show, and the source must go on
    // unchanged.
    API().RemoveFlags(H("twin"), nullptr, kEmitterFlag_Instance);
    EXPECT_THAT(At({3, 3, kDepth}), IsRGB(0, 0, 0));
    EXPECT_THAT(At({-3, 1, kDepth}), IsRGB(0, 255, 0));
}

/// An emitter's record as the format describes it, written field by field.
struct HandWritten {
    static constexpr GameObjectTypes_e kType = kGameObjectType_Emitter;
    DWBytes bytes;
    [[nodiscard]] DWChunk Chunk() const { return {kCMChunkType_GO_Emitter, bytes}; }
};

TEST_F(Emitters, ItsRecordLoadsAsWrittenAndABadOneFailsItsPackage)
{
    AddType("dot", Square(1.0f, {1, 1, 1, 1}));
    HandWritten record;
    // The order of the writes is the layout of the record, so no field can be moved without the
    // reader. Neighbouring fields have different values where it helps: with 40 for the clip
    // distance and 30 for the fade distance after it, a reader one field off would be noticed.
    record.bytes.U32(0x10 | 0x2000).U32(0x3).U32(0xFFFFFFFF).U32(0x1).U32(1);
    record.bytes.U32(DWNameCRC("jet")).U32(DWNameCRC("dot")).U32(0).U32(64).F32(12.5f);
    record.bytes.F32(0.1f).F32(0.2f).F32(0.3f).F32(0.4f).F32(2.0f).F32(3.0f);
    record.bytes.F32(1).F32(2).F32(3).F32(40).F32(30).F32(1.5f).F32(0.25f).F32(4.0f);
    record.bytes.F32(0).F32(1).F32(0).F32(0.5f).F32(1.0f);
    for (const float fValue : {1, 0, 0, 0, 1, 0, 0, 0, 1})
        record.bytes.F32(fValue);
    record.bytes.U32(9);
    disc.Main().Add(DWGameObj{.name = "written", .uiFlags = kGOFlag_Paused}.Resource(record));

    const DWEmission good = {"e", "dot"};
    // Each entry breaks one rule: an unknown type, no emission, nine of them, 65537 particles, a
    // frequency that is not a number, a field kind of 6, a slot of 32, and two fields in one slot.
    const DWEmitter bad[] = {
        {.emissions = {{"e", "missing"}}},
        {.emissions = {}},
        {.emissions = std::vector<DWEmission>(9, good)},
        {.emissions = {{"e", "dot", {.uiMaxParticles = 65537}}}},
        {.emissions = {{"e", "dot", {.fFrequency = std::nanf("")}}}},
        {.emissions = {good}, .fields = {{.eKind = static_cast<EmitterField_FieldType_e>(6)}}},
        {.emissions = {good}, .fields = {{.uiSlot = 32}}},
        {.emissions = {good}, .fields = {{.uiSlot = 3}, {.uiSlot = 3}}},
    };
    for (u16 i = 0; i < std::size(bad); ++i) {
        disc.AddPackage({u16(i + 2), "level" + std::to_string(i)})
            .Add(DWParticleType("dot", Square(1.0f, {1, 1, 1, 1})))
            .Add(bad[i].Resource({.name = "bad"}));
    }
    Start();

    const GameObjHandle hWritten = H("written");
    EXPECT_EQ(API().GetFlags(hWritten, nullptr), 0x2000u); // An instance needs a source.
    EXPECT_EQ(API().GetRenderCamMask(hWritten, nullptr), 0x3u);
    EXPECT_TRUE(API().IsFieldEnabled(hWritten, nullptr, 0));
    EXPECT_EQ(API().GetEmissionIndex(hWritten, nullptr, DWNameCRC("jet")), 0u);
    EXPECT_EQ(API().GetClipDistance(hWritten, nullptr), 40.0f);
    EmissionParams params;
    API().GetEmissionParams_Deprecated(hWritten, nullptr, 0, params);
    EXPECT_EQ(params.uiMaxParticles, 64u);
    EXPECT_EQ(params.fFrequency, 12.5f);
    EXPECT_EQ(params.fHeadingMax, 0.4f);
    EXPECT_EQ(params.fImpulseMax, 3.0f);
    EXPECT_THAT(params.volume, IsNear({1, 2, 3}));
    EXPECT_EQ(params.fFadeDistance, 30.0f);
    EXPECT_EQ(params.fScale, 1.5f);
    EXPECT_EQ(params.fEmitDuration, 4.0f);
    EXPECT_THAT(params.offset, IsNear({0, 1, 0}));
    EXPECT_EQ(params.fNearFadeDistance, 1.0f);
    EXPECT_EQ(params.uiBurst, 9u);

    for (u32 i = 0; i < std::size(bad); ++i)
        EXPECT_FALSE(picture->LoadPackage(i + 2)) << i;
}

} // namespace
