/*
 * Tests the emitter functions reached through gpAPIEmitter on a disc that holds one texture, one
 * particle type called "dot" and the emitters a test adds. A test first adds its emitters, then
 * calls Start to build the engine from the disc, and only then looks up handles by name. Calls
 * address either one emitter by its handle or several at once through a GetObjParams query on
 * their group. Much of what is checked is what a call leaves alone when its handle, index or
 * record does not fit.
 */
#include "API/APIEmitter.h"

#include "API/APIGameObj.h"
#include "API/APIResource.h"
#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWEmitter.h"
#include "DiscWriter/DWParticleType.h"
#include "DiscWriter/DWTexture.h"
#include "Engine/GameObj/GOGameObjFlags.h"
#include "Support/APIEntryNames.h"
#include "Support/MathMatchers.h"
#include "Support/TestPicture.h"

#include <gmock/gmock.h>

#include <optional>

namespace {

// One frame at 60 frames a second, in seconds.
constexpr float kStep = 1.0f / 60.0f;
// The answer of the look-ups that find no emission type, and itself used as an index that must be
// refused.
constexpr u32 kNone = 0xFFFFFFFF;

/// A disc with a particle type whose alpha falls from 1 to 0.2 over its keys, and emitters of it.
class EmitterAPI : public testing::Test {
protected:
    EmitterAPI()
    {
        disc.Main().Add(DWPlainTexture("paint", {255, 255, 255, 255}));
        // The long lifetime keeps particles from dying during a test, so counts do not fall by
        // themselves. The two equal times in the middle make the alpha jump at 0.5.
        DWParticleTypeDesc dot = {.uiFlags = ParticleTypeFlags_e(0x8),
                                  .fMinLifetime = 100.0f,
                                  .fMaxLifetime = 100.0f,
                                  .fTimes = {0.5f, 0.5f, 1.0f}};
        // Gives 1, 0.75, 0.5 and 1 - 0.75 - 0.05 = 0.2. The extra 0.05 makes the last step differ
        // from the others, so a mix-up of keys shows in the interpolated values.
        for (u32 i = 0; i < 4; ++i)
            dot.colors[i].w = 1.0f - 0.25f * static_cast<float>(i) - (i == 3 ? 0.05f : 0.0f);
        disc.Main().Add(DWParticleType("dot", dot));
    }

    // Must be called before Start, which hands the disc to the engine. The emitters are marked
    // paused, so a test that needs one to run by itself puts it on the disc directly.
    void Add(const std::string& name, const DWEmitter& emitter, u32 uiGroup = 1)
    {
        disc.Main().Add(
            emitter.Resource({.name = name, .uiFlags = kGOFlag_Paused, .uiGroupID = uiGroup}));
    }
    // One emission type, which bears the emitter's own name.
    void Add(const std::string& name) { Add(name, {.emissions = {{name, "dot"}}}); }

    // The engine is made here and not in the constructor, since the disc must hold the test's
    // emitters by then.
    void Start()
    {
        engine.emplace(disc);
        engine->RunFrames(2);
    }

    // Needs a started engine, as it goes through gpAPIGameObj.
    static GameObjHandle H(const std::string& name)
    {
        return gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Emitter, DWNameCRC(name));
    }
    static ResourceHandle R(CMResourceTypes_e eType, const std::string& name)
    {
        return gpAPIResource->GetResourceHandleByCRC(eType, DWNameCRC(name));
    }
    static const APIEmitter& API() { return *gpAPIEmitter; }

    // Declared before the engine, so it is destroyed after it.
    DWDisc disc;
    std::optional<TestPicture> engine; ///< Its camera sees the emitters.
};

// The names are compared in table order, so an entry that is moved, renamed, added or removed
// fails the test.
TEST(EmitterTableOrder, NeverChanges)
{
    EXPECT_STREQ(API_ENTRY_NAMES(APIEmitter),
                 "AddFlags RemoveFlags GetFlags ParticleAddFlags ParticleRemoveFlags "
                 "ParticleGetFlags SimulateUpdate KillParticles GetParticleTypeDesc "
                 "SetParticleTypeDesc GetEmissionCount GetEmissionParticleType "
                 "GetEmissionParams_Deprecated SetEmissionParams_Deprecated SetRenderCamMask "
                 "GetRenderCamMask AddParticle SetUpdateFrequency SetFieldParams GetFieldParams "
                 "SetUpdateFrequencyInitDelays IsCollidingWith EnableField IsFieldEnabled "
                 "GetFieldType Reset SetParticleTypeOpacity GetEmissionOpacity SetEmissionOpacity "
                 "ParticleSetCollisionParameters GetEmissionBoundingBox SetEmissionBoundingBox "
                 "GetParticleTypeOpacity GetEmissionIndex GetEmissionParams SetEmissionParams "
                 "InstanciateFrom GetClipDistance GetGlobalParticleCount");
}

TEST_F(EmitterAPI, BadIndicesMissingEmittersAndOtherResourcesGiveTheNeutralValue)
{
    Add("e");
    Start();
    const GameObjHandle hE = H("e");
    const ResourceHandle hPaint = R(kCMResourceType_Texture, "paint");
    ASSERT_NE(hPaint, kResourceHandleInvalid);
    ASSERT_EQ(API().GetEmissionCount(hE, nullptr), 1u);

    for (const GameObjHandle hObj : {hE, kGameObjHandleInvalid}) {
        // Index 1 is the first past the end of the real emitter's single emission type. Without an
        // emitter even index 0 must be refused, and 8 and kNone are bad for both.
        for (const u32 uiEmission : {hObj == hE ? 1u : 0u, 8u, kNone}) {
            API().SetEmissionOpacity(hObj, nullptr, uiEmission, 0.5f);
            API().SetEmissionBoundingBox(hObj, nullptr, uiEmission, {{1, 2, 3}, {1, 1, 1}});
            API().AddParticle(hObj, nullptr, uiEmission, kvZero);
            API().Reset(hObj, nullptr, uiEmission);
            EmissionParamsV2 params;
            // The 77 and the 7s below are marks: a getter that refuses must leave them standing in
            // the caller's record.
            params.uiMaxParticles = 77;
            API().GetEmissionParams(hObj, nullptr, uiEmission, params);
            API().SetEmissionParams(hObj, nullptr, uiEmission, params);
            BUBox box{{7, 7, 7}, {7, 7, 7}};
            API().GetEmissionBoundingBox(hObj, nullptr, uiEmission, box);

            EXPECT_EQ(params.uiMaxParticles, 77u) << uiEmission;
            EXPECT_EQ(box.mOrigin.x, 7.0f);
            EXPECT_EQ(API().GetEmissionParticleType(hObj, nullptr, uiEmission), kNone);
            EXPECT_EQ(API().GetEmissionOpacity(hObj, nullptr, uiEmission), 0.0f);
        }
    }
    // The refused calls must not have reached the real emitter by another index: it has no
    // particle, and its one emission type is still fully opaque.
    EXPECT_EQ(API().GetGlobalParticleCount(hE, nullptr), 0u);
    EXPECT_EQ(API().GetEmissionOpacity(hE, nullptr, 0), 1.0f);

    const GameObjHandle hNone = kGameObjHandleInvalid;
    EXPECT_EQ(API().GetFlags(hNone, nullptr), 0u);
    EXPECT_EQ(API().GetEmissionCount(hNone, nullptr), 0u);
    EXPECT_EQ(API().GetRenderCamMask(hNone, nullptr), 0u);
    // The neutral value depends on the call: the largest float for the clip distance, kNone for an
    // index, and zero for flags, masks and counts.
    EXPECT_EQ(API().GetClipDistance(hNone, nullptr), kfFloatMax);
    EXPECT_EQ(API().GetEmissionIndex(hNone, nullptr, DWNameCRC("e")), kNone);
    EXPECT_EQ(API().GetFieldType(hNone, nullptr, 0), kEmitterField_FieldType_Invalid);
    EXPECT_FALSE(API().IsFieldEnabled(hNone, nullptr, 0));

    // The texture's handle leads to a real resource, so it is the resource's kind that must turn
    // these calls away.
    for (const ResourceHandle hType : {hPaint, kResourceHandleInvalid}) {
        API().ParticleAddFlags(hType, kParticleFlag_Oriented);
        EXPECT_EQ(API().ParticleGetFlags(hType), 0u);
        EXPECT_EQ(API().GetParticleTypeOpacity(hType, 0.5f), 1.0f);
        ParticleTypeDesc desc;
        desc.fMaxScale = 9.0f;
        API().GetParticleTypeDesc(hType, desc);
        API().SetParticleTypeDesc(hType, desc);
        EXPECT_EQ(desc.fMaxScale, 9.0f);
    }
    // The type's flags are still those it was built with, so the calls above did not reach it by
    // mistake.
    EXPECT_EQ(API().ParticleGetFlags(R(kCMResourceType_ParticleDesc, "dot")), 0x8u);
}

TEST_F(EmitterAPI, FieldsAreOfOneKnownKindInEachOfThirtyTwoSlots)
{
    Add("a");
    Add("b");
    Start();
    // Selects the emitters of group 1, which is the group Add gives by default, and so both a and
    // b.
    GetObjParams both{.uiFlags = GetObjTypeFlag(kGameObjectType_Emitter) | kGetObjFlag_GroupID,
                      .uiGroupID = 1};
    const GameObjHandle hBoth = kGameObjHandleGetAll;

    APIEmitterField_Gravity gravity;
    gravity.fMagnitude = 3.0f;
    APIEmitterField_Drag drag;
    // This makes slot 4 of a a drag field. A slot in use takes only parameters of its own kind, so
    // the gravity sent to both emitters next fills b's empty slot and leaves a's drag as it is.
    EXPECT_TRUE(API().SetFieldParams(H("a"), nullptr, 4, &drag));
    // Only b can take gravity in slot 4, and that is enough.
    EXPECT_TRUE(API().SetFieldParams(hBoth, &both, 4, &gravity));
    EXPECT_EQ(API().GetFieldType(H("a"), nullptr, 4), kEmitterField_FieldType_Drag);
    EXPECT_EQ(API().GetFieldType(H("b"), nullptr, 4), kEmitterField_FieldType_Gravity);

    APIEmitterField_Gravity read;
    // Cleared first, so that a 3 can only have come from the stored field.
    read.fMagnitude = 0.0f;
    ASSERT_TRUE(API().GetFieldParams(H("b"), nullptr, 4, &read));
    EXPECT_EQ(read.fMagnitude, 3.0f);
    // A base record is accepted for a field of another kind, so a caller can learn the kind before
    // reading the rest.
    APIEmitterField_Base base;
    ASSERT_TRUE(API().GetFieldParams(H("b"), nullptr, 4, &base));
    EXPECT_EQ(base.uiType, kEmitterField_FieldType_Gravity);

    APIEmitterField_Gravity unknown;
    unknown.uiType = static_cast<EmitterField_FieldType_e>(6);
    // A kind of 6 is not known, so nothing is stored and slot 5 stays empty for the checks below.
    EXPECT_FALSE(API().SetFieldParams(H("a"), nullptr, 5, &unknown));
    EXPECT_EQ(API().GetFieldType(H("a"), nullptr, 5), kEmitterField_FieldType_Invalid);
    // Slots run from 0 to 31, so 32 is the first one past the end.
    EXPECT_FALSE(API().SetFieldParams(H("a"), nullptr, 32, &gravity));
    EXPECT_FALSE(API().SetFieldParams(H("a"), nullptr, 5, nullptr));
    EXPECT_FALSE(API().GetFieldParams(H("a"), nullptr, 5, &base));
    EXPECT_FALSE(API().GetFieldParams(H("a"), nullptr, 4, nullptr));
    EXPECT_FALSE(API().GetFieldParams(H("a"), nullptr, 32, &base));

    // No field was put in slot 31, yet it can be switched on: the switch does not depend on the
    // slot having a field. Slot 40 lies past the end and never reads as enabled.
    API().EnableField(H("a"), nullptr, 31, true);
    API().EnableField(H("a"), nullptr, 40, true);
    EXPECT_TRUE(API().IsFieldEnabled(H("a"), nullptr, 31));
    EXPECT_FALSE(API().IsFieldEnabled(H("a"), nullptr, 40));
    API().EnableField(H("a"), nullptr, 31, false);
    EXPECT_FALSE(API().IsFieldEnabled(H("a"), nullptr, 31));
}

TEST_F(EmitterAPI, TheOpacityOfATypeFollowsItsAlphaKeys)
{
    Start();
    const ResourceHandle hDot = R(kCMResourceType_ParticleDesc, "dot");
    // Keys of alpha 1, 0.75, 0.5 and 0.2 at 0, 0.5, 0.5 and 1.
    EXPECT_FLOAT_EQ(API().GetParticleTypeOpacity(hDot, 0.0f), 1.0f);
    // Halfway between the keys at 0 and 0.5: (1 + 0.75) / 2.
    EXPECT_FLOAT_EQ(API().GetParticleTypeOpacity(hDot, 0.25f), 0.875f);
    // Two keys share the time 0.5, and exactly there the first of them counts. Beyond it the
    // second is the start, so 0.75 gives (0.5 + 0.2) / 2 = 0.35.
    EXPECT_FLOAT_EQ(API().GetParticleTypeOpacity(hDot, 0.5f), 0.75f);
    EXPECT_FLOAT_EQ(API().GetParticleTypeOpacity(hDot, 0.75f), 0.35f);
    // Times outside 0 to 1 take the alpha of the nearest end.
    EXPECT_FLOAT_EQ(API().GetParticleTypeOpacity(hDot, 1.7f), 0.2f);
    EXPECT_FLOAT_EQ(API().GetParticleTypeOpacity(hDot, -1.0f), 1.0f);

    ParticleTypeDesc desc;
    API().GetParticleTypeDesc(hDot, desc);
    // With the first key at 0.5, a time of 0.25 gives (0.5 + 0.75) / 2 = 0.625, so the opacity
    // follows a description that was set at run time.
    desc.color[0].w = 0.5f;
    API().SetParticleTypeDesc(hDot, desc);
    EXPECT_FLOAT_EQ(API().GetParticleTypeOpacity(hDot, 0.25f), 0.625f);
    // The type starts with 0x8. Adding 0x3 makes 0xB, and removing 0x9 leaves 0x2.
    API().ParticleAddFlags(hDot, ParticleTypeFlags_e(0x3));
    API().ParticleRemoveFlags(hDot, ParticleTypeFlags_e(0x9));
    EXPECT_EQ(API().ParticleGetFlags(hDot), 0x2u);
}

TEST_F(EmitterAPI, InstancesAreMadeOnlyWhereTheyMayBeAndEndWithTheirFlag)
{
    Add("source");
    Add("other");
    Add("loner", {.uiFlags = kEmitterFlag_NoInstances, .emissions = {{"x", "dot"}}});
    Start();
    GetObjParams all{.uiFlags = GetObjTypeFlag(kGameObjectType_Emitter) | kGetObjFlag_GroupID,
                     .uiGroupID = 1};

    // AddFlags does not make an instance, as that needs a source, but the other bit of the same
    // call still goes through.
    API().AddFlags(H("other"), nullptr, kEmitterFlag_Instance | kEmitterFlag_HeatHaze);
    EXPECT_EQ(API().GetFlags(H("other"), nullptr), u32(kEmitterFlag_HeatHaze));

    // The query matches all three emitters. The source must not become an instance of itself, and
    // the loner's kEmitterFlag_NoInstances keeps it out.
    API().InstanciateFrom(kGameObjHandleGetAll, &all, H("source"), nullptr);
    EXPECT_FALSE(API().GetFlags(H("source"), nullptr) & kEmitterFlag_Instance);
    EXPECT_TRUE(API().GetFlags(H("other"), nullptr) & kEmitterFlag_Instance);
    EXPECT_FALSE(API().GetFlags(H("loner"), nullptr) & kEmitterFlag_Instance);

    // An instance is no source, and a source with instances becomes none.
    API().InstanciateFrom(H("loner"), nullptr, H("other"), nullptr);
    // The source has "other" as its instance by now, so it must not become an instance in its
    // turn.
    API().InstanciateFrom(H("source"), nullptr, H("loner"), nullptr);
    EXPECT_FALSE(API().GetFlags(H("source"), nullptr) & kEmitterFlag_Instance);

    // The particle goes to the source, and the instance reports it as its own.
    API().AddParticle(H("source"), nullptr, 0, kvZero);
    EXPECT_EQ(API().GetGlobalParticleCount(H("other"), nullptr), 1u);
    API().SimulateUpdate(H("other"), nullptr, 3, kStep);
    // Without the flag the emitter is on its own again: it has no particles, while the source
    // keeps the one it had.
    API().RemoveFlags(H("other"), nullptr, kEmitterFlag_Instance);
    EXPECT_FALSE(API().GetFlags(H("other"), nullptr) & kEmitterFlag_Instance);
    EXPECT_EQ(API().GetGlobalParticleCount(H("other"), nullptr), 0u);
    EXPECT_EQ(API().GetGlobalParticleCount(H("source"), nullptr), 1u);
}

TEST_F(EmitterAPI, EmissionTypesAreFoundByNameAndKeepTheirSettings)
{
    const EmissionParams far = {.uiMaxParticles = 10, .fClipDistance = 80.0f};
    // The name "spray" occurs twice. A look-up by name gives the first, index 0, and the other can
    // be reached only by its index, 2.
    Add("e", {.emissions = {{"spray", "dot", far}, {"mist", "dot", far}, {"spray", "dot", far}}});
    Add("near", {.emissions = {{"x", "dot", {.fClipDistance = 30.0f}}, {"y", "dot"}}});
    Start();

    EXPECT_EQ(API().GetEmissionIndex(H("e"), nullptr, DWNameCRC("spray")), 0u);
    EXPECT_EQ(API().GetEmissionIndex(H("e"), nullptr, DWNameCRC("mist")), 1u);
    EXPECT_EQ(API().GetEmissionIndex(H("e"), nullptr, DWNameCRC("fog")), kNone);
    EXPECT_EQ(API().GetEmissionParticleType(H("e"), nullptr, 2),
              R(kCMResourceType_ParticleDesc, "dot"));
    EXPECT_EQ(API().GetClipDistance(H("e"), nullptr), 80.0f);
    // One emission type that is never clipped keeps the whole emitter.
    EXPECT_EQ(API().GetClipDistance(H("near"), nullptr), 0.0f);

    // Set on index 1 and read back from there.
    const BUBox box{{1, 2, 3}, {0.5f, 1.0f, 2.0f}};
    API().SetEmissionBoundingBox(H("e"), nullptr, 1, box);
    BUBox read{};
    API().GetEmissionBoundingBox(H("e"), nullptr, 1, read);
    EXPECT_THAT(read.mOrigin, IsNear(box.mOrigin));
    EXPECT_THAT(read.mHalfDims, IsNear(box.mHalfDims));

    // The older record is read, changed in two places and written back whole, so that the other
    // settings return as they were. The clip distance of 80 below confirms it.
    EmissionParams old;
    API().GetEmissionParams_Deprecated(H("e"), nullptr, 1, old);
    old.fEmitDuration = 2.0f;
    old.uiMaxParticles = 1 << 30;
    API().SetEmissionParams_Deprecated(H("e"), nullptr, 1, old);
    EmissionParamsV2 params;
    // The 5 is a mark that the getter has to overwrite, unlike in the calls that refuse.
    params.fDistanceCutoff = 5.0f;
    API().GetEmissionParams(H("e"), nullptr, 1, params);
    EXPECT_EQ(params.fClipDistance, 80.0f);
    EXPECT_EQ(params.fDistanceCutoff, 0.0f);
    EXPECT_EQ(params.uiMaxParticles, 65536u); // No more than an emission type can hold.
    API().GetEmissionParams_Deprecated(H("e"), nullptr, 1, old);
    EXPECT_EQ(old.fEmitDuration, 2.0f);
}

TEST_F(EmitterAPI, FlagWordsThatTheEngineDoesNotReadComeBackWithEveryBit)
{
    // The top bits show that neither word is cut to a narrower width on its way.
    constexpr auto kEmission = EmissionFlags_e(0x80000041);
    // A copy cut to 8 bits would come back as 0x02, just as the emission word cut to 16 bits would
    // come back as 0x41.
    constexpr auto kField = EmitterFieldFlags_e(0x8002);
    Add("e", {.emissions = {{"e", "dot", {.uiFlags = kEmission, .uiMaxParticles = 4}}},
              .fields = {{.uiSlot = 3, .uiFlags = kField}}});
    Start();
    EmissionParamsV2 params;
    API().GetEmissionParams(H("e"), nullptr, 0, params);
    EmissionParams old;
    API().GetEmissionParams_Deprecated(H("e"), nullptr, 0, old);
    APIEmitterField_Gravity field;
    ASSERT_TRUE(API().GetFieldParams(H("e"), nullptr, 3, &field));
    EXPECT_EQ(params.uiFlags, kEmission);
    EXPECT_EQ(old.uiFlags, kEmission);
    EXPECT_EQ(field.uiFlags, kField);

    // What the logic sets is kept as it is, whichever record it comes in.
    params.uiFlags = EmissionFlags_e(0x12345678);
    // Set through the newer record and read through the older one, so both must work on the same
    // stored word.
    API().SetEmissionParams(H("e"), nullptr, 0, params);
    API().GetEmissionParams_Deprecated(H("e"), nullptr, 0, old);
    EXPECT_EQ(old.uiFlags, EmissionFlags_e(0x12345678));
    field.uiFlags = EmitterFieldFlags_e(0xFFFF);
    // The record was read from this very slot, so its kind fits the field that is there, as
    // SetFieldParams requires.
    ASSERT_TRUE(API().SetFieldParams(H("e"), nullptr, 3, &field));
    ASSERT_TRUE(API().GetFieldParams(H("e"), nullptr, 3, &field));
    EXPECT_EQ(field.uiFlags, EmitterFieldFlags_e(0xFFFF));
}

TEST_F(EmitterAPI, AParticleCollidesWithASphereThatReachesItsSizeAndAlpha)
{
    Add("e", {.emissions = {{"e", "dot", {.uiMaxParticles = 4}}}});
    Start();
    API().AddParticle(H("e"), nullptr, 0, {0, 0, 0});
    // Its size (1, 1) makes a radius of the square root of 2.
    EmitterCollideParams sphere{.fRadius = 0.5f, .vecOrigin = {2, 0, 0}};
    // The centres are 2 apart. A radius of 0.5 reaches 0.5 + 1.414 = 1.914 and misses, while 0.7
    // reaches 2.114 and touches.
    EXPECT_FALSE(API().IsCollidingWith(H("e"), nullptr, sphere));
    sphere.fRadius = 0.7f;
    EXPECT_TRUE(API().IsCollidingWith(H("e"), nullptr, sphere));
    sphere.uiFlags = kEmitterCollideFlag_AlphaTest;
    // No alpha key of the type is above 1, so a threshold of 1.5 rules out the particle that the
    // sphere does touch.
    sphere.fAlphaTreshold = 1.5f;
    EXPECT_FALSE(API().IsCollidingWith(H("e"), nullptr, sphere));
    EXPECT_FALSE(API().IsCollidingWith(kGameObjHandleInvalid, nullptr, sphere));
}

TEST_F(EmitterAPI, AnUpdateFrequencyHoldsUpdatesBackAndThenCatchesUp)
{
    // Not added through Add, which would mark the emitter as paused and keep it from emitting by
    // itself.
    disc.Main().Add(
        DWEmitter{.emissions = {{"e", "dot", {.uiMaxParticles = 500, .fFrequency = 60.0f}}}}
            .Resource({.name = "e"}));
    Start();
    UpdateFrequencyParams slow;
    // Visible and hidden emitters get the same delay at all three points, so neither the camera
    // nor the distance matters.
    for (UpdateFrequencyParamsSet* pSet : {&slow.visible, &slow.hidden}) {
        pSet->fMinDelay = pSet->fMidDelay = pSet->fMaxDelay = 0.5f;
        pSet->fMaxDist = 1000.0f;
    }
    // The frames run by Start may already have emitted, and the count has to begin at 0.
    API().KillParticles(H("e"), nullptr);
    API().SetUpdateFrequency(H("e"), nullptr, slow);

    // No frame is longer than a tenth of a second.
    engine->RunFrames(4);
    // Four frames come to 0.4 s at most, which is less than the delay of 0.5 s even if the spread
    // shortens it by a tenth, to 0.45 s.
    EXPECT_EQ(API().GetGlobalParticleCount(H("e"), nullptr), 0u);
    ASSERT_TRUE(
        engine->RunUntil([] { return API().GetGlobalParticleCount(H("e"), nullptr) > 0; }, 60));
    // The late update makes up for the whole wait: 0.5 s at 60 particles a second is about 30, or
    // 27 with a shortened delay. An update by one frame's time alone, at most 0.1 s, would give no
    // more than about 6.
    EXPECT_GE(API().GetGlobalParticleCount(H("e"), nullptr), 25u);
}

} // namespace
