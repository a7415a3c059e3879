// What a cue tells the logic when a transition into it ends, as the logic reads it: word by word.

#include "AnimRig.h"
#include "Engine/Animation/AnimType/ANAnimSlot.h"
#include "Engine/Animation/TreeStruct/ANAnimCue.h"
#include "Engine/Resources/RZResource.h"

#include <cstring>

namespace {

/// A looping walk on the one cue of the figure's tree, and a run to cross into.
class TransitionEnd : public AnimRig {
protected:
    void Build(bool bWithBody = false)
    {
        AddAnim("walk", 10.0f, 4.0f);
        AddAnim("run", 20.0f, 4.0f);
        AddFigure({"root", "", 0x1, 1.0f, {{"main", "walkCue"}}}, bWithBody);

        logic.onMessage = [this](const std::string& name, u32 uiMessage, void* pData) {
            if (name == "fig" && uiMessage == kAnimMsg_TransitionEnd) {
                std::array<u32, 6> words{};
                std::memcpy(words.data(), pData, sizeof(words));
                received.push_back(words);
            }
            return 0u;
        };
        StartFigure();
        AnimCuePlayParams walk;
        walk.uiAnimCueFlags = kAnimCueFlag_Loop;
        Play("main", "walk", walk);
        engine->RunFrames(3);
    }

    /// The words that a receiver that checks the record's id and size must find.
    [[nodiscard]] std::array<u32, 6> Expected(u32 uiTreeCRC) const
    {
        return {kSId_AnimTransitionEnd_MsgData,
                24,
                DWNameCRC("main"),
                uiTreeCRC,
                Res("runCue"),
                kAnimCueFlag_Loop | kAnimCueFlag_NotifyTransitionEnd};
    }

    static AnimCuePlayParams CrossFadeToRun(float fDuration)
    {
        AnimCuePlayParams run;
        run.uiAnimCueFlags = kAnimCueFlag_Loop | kAnimCueFlag_NotifyTransitionEnd;
        run.transition = kTransition_CrossFade;
        run.fTransitionDuration = fDuration;
        return run;
    }

    std::vector<std::array<u32, 6>> received;
};

TEST_F(TransitionEnd, TheRecordCarriesItsIdSizeCueTreeAnimationAndFlags)
{
    Build();
    Play("main", "run", CrossFadeToRun(0.25f));
    ASSERT_TRUE(engine->RunUntil([&] { return !received.empty(); }, 60));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], Expected(DWNameCRC("tree")));
}

// An offset transition takes the pose of a cue outside the frame; when that cue's own transition
// has no length left, the end comes in that pass, which belongs to no tree.
TEST_F(TransitionEnd, ATransitionThatEndsInAPoseTakenOutsideTheFrameIsToldOfAsOfNoTree)
{
    Build(true);
    // A run so fast that it is over before the cross-fade could begin leaves it no time at all.
    AnimCuePlayParams run = CrossFadeToRun(0.5f);
    run.uiAnimCueFlags &= ~kAnimCueFlag_Loop;
    run.fStartSpeed = 1e5f;
    logic.Run([&] {
        Play("main", "run", run);
        AnimCueProcTransitionAdd add;
        add.hAnimCueHandle = Res("walkCue");
        add.fTransitionDuration = 1.0f;
        API().AnimCuePlayProc(hFig, nullptr, Cue("main"), &add, 1);
    });
    ASSERT_EQ(received.size(), 1u);
    std::array<u32, 6> expected = Expected(0);
    expected[5] = kAnimCueFlag_NotifyTransitionEnd;
    EXPECT_EQ(received[0], expected);
    engine->RunFrames(2);
}

} // namespace
