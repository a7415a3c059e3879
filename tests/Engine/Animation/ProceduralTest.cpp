// Procedural controllers on a figure of the engine: how they are made from the logic's records,
// where they run, and how they leave their chains.

#include "AnimRig.h"
#include "Engine/Animation/AnimType/ANProcedural.h"
#include "Engine/Animation/TreeStruct/ANAnimCue.h"
#include "Support/MathMatchers.h"

#include <cmath>

namespace {

class Procedural : public AnimRig {
protected:
    Procedural()
    {
        AddAnim("walk", 0.0f, 1.0f);
        // The walk underneath, and two empty leaves for controllers.
        AddFigure({"root", "", 0x1, 1.0f, {{"main", "walkCue"}, {"look", ""}, {"lean", ""}}});
        StartFigure();
    }

    ANAnimationHandler& Handler() const { return *Fig().GetAnimHandler(); }

    ANProcedural* Slot(const std::string& cue)
    {
        ANOperationFastAccess access;
        ANAnimCue* pCue = Handler().ValidateAnimCue(Cue(cue), access, false, false);
        return pCue ? ANProcedural::FromSlot(pCue->GetCurrentAnim()) : nullptr;
    }

    /// True when the cue now plays a controller.
    bool PlayProc(const std::string& cue, AnimCueProcPlayParams* pRecords, u32 uiCount = 1)
    {
        (void)API().AnimCuePlayProc(hFig, nullptr, Cue(cue), pRecords, uiCount);
        return Slot(cue) != nullptr;
    }

    /// The post-physics chain, from its head.
    std::vector<ANProcedural*> PostChain() const
    {
        std::vector<ANProcedural*> chain;
        for (ANProcedural* p = Handler().mpPostPhysicAnim; p; p = p->GetNextPostPhysicAnim())
            chain.push_back(p);
        return chain;
    }

    static AnimCueProcBanking Banking(BoneID uiBone = 0)
    {
        AnimCueProcBanking record;
        record.uiBankingBoneID = uiBone;
        return record;
    }
};

TEST_F(Procedural, RefusesRecordsThatNoControllerTakes)
{
    struct Case {
        const char* what;
        u32 uiStructId;
        u32 uiSizeof;
        BoneID uiBone;
        u32 uiCount;
    };
    for (const Case& c : {
             Case{"the plain procedural header", kSId_AnimCueProcPlayParams, 72, 0, 1},
             Case{"a cue record", kSId_AnimCuePlayParams, 72, 0, 1},
             Case{"a short record", kSId_ProceduralBanking, 68, 0, 1},
             Case{"a long record", kSId_ProceduralBanking, 76, 0, 1},
             Case{"a bone the figure lacks", kSId_ProceduralBanking, 72, kBones, 1},
             Case{"no bone", kSId_ProceduralBanking, 72, kBoneIDNone, 1},
             Case{"no record", kSId_ProceduralBanking, 72, 0, 0},
             Case{"more records than it keeps", kSId_ProceduralBanking, 72, 0, 2},
         }) {
        AnimCueProcBanking records[2] = {Banking(c.uiBone), Banking(c.uiBone)};
        for (AnimCueProcBanking& record : records) {
            record.uiStructId = c.uiStructId;
            record.uiSizeof = c.uiSizeof;
        }
        EXPECT_FALSE(PlayProc("look", records, c.uiCount)) << c.what;
        EXPECT_EQ(Handler().mpPostPhysicAnim, nullptr) << c.what;
    }
    AnimCueProcBanking good = Banking();
    EXPECT_TRUE(PlayProc("look", &good));
}

TEST_F(Procedural, TheNewestRunsFirstAndAStoppedOneLeavesItsChainWhateverItsFlags)
{
    AnimCueProcBanking look = Banking();
    AnimCueProcBanking lean = Banking(1);
    ASSERT_TRUE(PlayProc("look", &look));
    ASSERT_TRUE(PlayProc("lean", &lean));
    ANProcedural* pLook = Slot("look");
    ANProcedural* pLean = Slot("lean");
    EXPECT_EQ(PostChain(), (std::vector<ANProcedural*>{pLean, pLook}));
    EXPECT_EQ(pLean->GetChain(), ANProcChain::PostPhysic);

    // The logic clears the chain bits of the newest, then stops it: it still leaves its chain.
    API().AnimCueChangeFlags(hFig, nullptr, Cue("lean"), 0);
    API().AnimCueStop(hFig, nullptr, Cue("lean"));
    engine->RunFrames(2);
    EXPECT_EQ(PostChain(), (std::vector<ANProcedural*>{pLook}));
    EXPECT_EQ(pLook->GetNextPostPhysicAnim(), nullptr);

    API().AnimCueStop(hFig, nullptr, Cue("look"));
    engine->RunFrames(2);
    EXPECT_TRUE(PostChain().empty());
    // With its chain empty, the figure is no longer in the manager's list.
    EXPECT_FALSE(gpGameObjMgrPtr->RemovePostPhysicAnim(&Fig()));
}

TEST(ProceduralAngle, IsTheTurnFromOneRotationToTheOther)
{
    const BUQuaternion a = BUQuaternion::FromAxisAngle(kvAxisY, 0.3f);
    for (const float fTurn : {0.0f, 0.5f, 2.0f, 4.0f}) {
        const BUQuaternion b = BUQuaternion::FromAxisAngle(kvAxisY, 0.3f + fTurn);
        EXPECT_NEAR(ANProcedural::GetAngle(a, b), fTurn, 1e-3f) << fTurn;
    }
}

} // namespace
