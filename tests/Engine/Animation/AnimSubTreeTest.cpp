// A whole tree played by one cue, as one animation.

#include "AnimRig.h"

#include <cmath>

namespace {

enum : u32 {
    kLeafLoop = 0x1,
    kLeafMain = 0x8,
};

/// A sub-tree of a two-second main leaf and a beat of 0.75 s, both looping.
class SubTreeLoop : public AnimRig {
protected:
    SubTreeLoop()
    {
        AddAnim("long", 10.0f, 2.0f);
        AddAnim("beat", 20.0f, 0.75f);
        level.Add(DWAnimTree(
            "sub", {"subRoot",
                    "",
                    0x1,
                    1.0f,
                    {{"main", "longCue", kLeafLoop | kLeafMain}, {"beat", "beatCue", kLeafLoop}}}));
        level.Add(DWAnimationCue("subCue", {{"sub", 1.0f, false, 2}}));
        cues.push_back("subCue");
        AddFigure({"root", "", 0x1, 1.0f, {{"top", "longCue"}}});
    }
};

TEST_F(SubTreeLoop, EachLoopOfTheTreeStartsItsLeavesAgainWithIt)
{
    StartFigure();
    AnimCuePlayParams loop;
    loop.uiAnimCueFlags = kAnimCueFlag_Loop;
    const AnimTreeHandle hSub = Play("top", "sub", loop);
    ASSERT_NE(hSub, kAnimTreeHandleInvalid);
    ASSERT_FLOAT_EQ(API().AnimCueGetDuration(hFig, nullptr, Cue("top"), kCMResourceType_AnimTree),
                    2.0f);

    // Over three loops of the tree, the beat keeps to the tree's own time.
    u32 uiLoops = 0;
    float fLast = 0.0f;
    while (uiLoops < 3) {
        engine->RunFrames();
        const float fTree = API().AnimCueGetTime(hFig, nullptr, Cue("top"));
        uiLoops += fTree < fLast;
        fLast = fTree;
        const float fBeat = API().AnimCueGetTime(hFig, nullptr, Cue("beat", hSub));
        // Apart on the beat's own circle, where 0.75 is 0.
        const float fApart = std::fabs(fBeat - std::fmod(fTree, 0.75f));
        ASSERT_LT(BUMin(fApart, 0.75f - fApart), 1e-3f) << "after " << uiLoops << " loops";
    }
}

} // namespace
