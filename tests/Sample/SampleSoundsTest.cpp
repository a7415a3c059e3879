#include "Scenes/Sounds.h"
#include "API/APIPackage.h"
#include "DiscWriter/DWDataResources.h"
#include "Engine/Audio2/ADAudio2Mgr.h"
#include "Platform/Sound/AKSoundEngine.h"
#include "Scenes/SampleDisc.h"
#include "Support/TestBytes.h"
#include "Support/TestEngine.h"

#include <gtest/gtest.h>

namespace {

/// How many emitters the kit has voices on.
size_t EmittersWithVoices()
{
    AK::SoundEngine::Query::AkRadiusList list;
    (void)AK::SoundEngine::Query::GetMaxRadius(list);
    return static_cast<size_t>(list.end() - list.begin());
}

u32 HandlesInUse()
{
    return ADAudio2Mgr::kMaxAudioHandles - gpAudio2MgrPtr->GetAudioHandles().GetNbFree();
}

/// The courtyard's sounds and the objects that play them on their own, in the courtyard's
/// package, with the sample's logic and streams.
DWDisc SoundsDisc()
{
    DWDisc disc;
    DWPackage& yard = disc.AddPackage({.uiID = kSamplePackage_Courtyard, .name = "Courtyard"});
    AddCourtyardSounds(yard);
    AddCourtyardSoundObjects(yard);
    AddSampleStreams(disc);
    return disc;
}

} // namespace

TEST(SampleSounds, APackageUnloadedWhileItsSoundsStreamLeavesNoVoiceAndNoHandle)
{
    DWDisc disc = SoundsDisc();
    disc.AddFile("gamelogic.rso", ReadBytes(SAMPLE_LOGIC_MODULE));
    TestEngine engine(disc);
    ASSERT_TRUE(engine.LoadPackage(kSamplePackage_Courtyard));

    // The splash, the music and the voice line, the last two streamed.
    ASSERT_TRUE(engine.RunUntil([] { return HandlesInUse() == 3; }, 120));
    engine.RunFrames(10);
    EXPECT_EQ(EmittersWithVoices(), 3u);

    ASSERT_TRUE(engine.UnloadPackage(kSamplePackage_Courtyard));
    EXPECT_TRUE(engine.RunUntil([] { return !gpAudio2MgrPtr->HaveSounds(); }, 240));
    EXPECT_EQ(HandlesInUse(), 0u);
    EXPECT_EQ(EmittersWithVoices(), 0u);

    // And it all comes back with the package.
    ASSERT_TRUE(engine.LoadPackage(kSamplePackage_Courtyard));
    EXPECT_TRUE(engine.RunUntil([] { return HandlesInUse() == 3; }, 120));
}
