// A material's keyframed animation: its keys, its loops, its texture transforms and its chain.

#include "API/APIGameObj.h"
#include "BaseUtils/BUCRC.h"
#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWMaterial.h"
#include "DiscWriter/DWMesh.h"
#include "Engine/Animation/ANMaterialAnim.h"
#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Graphics/Materials/GRMaterial.h"
#include "Engine/Graphics/Materials/GRMaterialAnimation.h"
#include "Engine/Resources/RZGeometry.h"
#include "Support/TestPicture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>

namespace {

constexpr float kfStep = 0.05f;

DWMaterialKey Key(float fTime, BUVector4 vValue, u32 uiHold = 0)
{
    return {.fTime = fTime, .vValue = vValue, .uiHoldFlags = uiHold};
}

DWMaterialKey Factor(float fTime, float fValue)
{
    return {.fTime = fTime, .vValue = {fValue, 0, 0, 0}};
}

/// The animations of one material of a square, driven here step by step with times of our own.
class MaterialAnim : public testing::Test {
protected:
    void Start(std::vector<DWMaterialAnimation> anims)
    {
        DWMaterial material = DWMaterial::Plain("lamp", 0x0000FFFF);
        material.animations = std::move(anims);
        DWDisc disc;
        disc.Main().Add(
            DWGeometry("lamp", DWMesh::Quad(kvZero, kvAxisX, kvAxisY), {"lamp", material.Chunk()}));
        disc.Main().Add(DWGameObj{.name = "lamp"}.Resource(DW3dObj{.geometry = "lamp"}));
        picture.emplace(disc);
        const GameObjHandle hLamp =
            gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, DWNameCRC("lamp"));
        const auto* pLamp = static_cast<const GO3dObjBC*>(gpGameObjMgrPtr->FindObj(hLamp));
        ASSERT_NE(pLamp, nullptr);
        materials = pLamp->GetGeometry()->GetMaterials();
        ASSERT_EQ(materials.size(), 1u);
    }

    void Play(u32 uiAnim, u32 uiFlags = 0)
    {
        anim.Play(MakeMaterialAnimHandle(0, uiAnim), uiFlags, kGameObjHandleInvalid, nullptr);
    }

    /// Advances by `fSeconds` in steps of kfStep; each update moves the time on, the first too.
    void Run(float fSeconds)
    {
        for (float fDone = 0.0f; fDone < fSeconds - 1e-4f; fDone += kfStep)
            anim.Update(kfStep, materials.data(), static_cast<u32>(materials.size()),
                        kGameObjHandleInvalid);
    }

    [[nodiscard]] const ANMaterialAnimResult& Result() const { return anim.GetAnimResult(); }

    std::optional<TestPicture> picture;
    std::span<GRMaterial* const> materials;
    ANMaterialAnim anim;
};

TEST_F(MaterialAnim, ColoursComeFromTheirBytesAndBlendOrHoldBetweenKeys)
{
    constexpr auto kColor = kCMMaterialAnimationType_Color;
    const BUVector4 vBlack = {0, 0, 0, 1}, vRed = {1, 0, 0, 1};
    Start({{"Blue", {{kColor, {Key(0, {0, 0, 1, 1})}}}},
           {"Ramp", {{kColor, {Key(0, vBlack), Key(1, vRed)}}}},
           {"Step", {{kColor, {Key(0, vBlack, kMaterialKey_Hold), Key(1, vRed)}}}}});
    // Alpha is in the top byte: A 255, R 0, G 0, B 255 is opaque blue.
    const GRMaterialAnimation& blue = materials[0]->mppMatAnims[0];
    ASSERT_EQ(blue.mpChannels[0].pKeyFrameData[0].uiData, 0xFF0000FFu);
    Play(0, kMaterialAnimPlay_Loop);
    Run(kfStep);
    EXPECT_EQ(Result().uiFlags, u32{kMatAnimResult_Color0});
    EXPECT_EQ(Result().vStageColor[0], BUVector4(0, 0, 1, 1));

    Play(1);
    Run(0.25f);
    EXPECT_NEAR(Result().vStageColor[0].x, 0.25f, 1e-4f) << "a quarter of the way";
    Play(2);
    Run(0.95f);
    EXPECT_EQ(Result().vStageColor[0].x, 0.0f) << "held until the next key";
}

TEST_F(MaterialAnim, ALoopShowsTheTimeWithinItsCycleAndAnEndShowsTheLastKey)
{
    Start({{"Glow",
            {{kCMMaterialAnimationType_EmissiveFactor, {Factor(0, 0), Factor(2, 2)}},
             {kCMMaterialAnimationType_BumpFactor, {Factor(0, 0), Factor(1, 1)}}}},
           {"Empty", {{kCMMaterialAnimationType_Color, {}}}}});
    Play(0, kMaterialAnimPlay_Loop);
    Run(5.5f);
    EXPECT_NEAR(Result().fEmissiveFactor, 1.5f, 1e-3f) << "5.5 s into a 2 s loop";
    EXPECT_NEAR(Result().fBumpFactor, 0.5f, 1e-3f) << "its own 1 s loop";

    // Not looping, it plays on until the last of its channels has passed its last key.
    Play(0);
    Run(1.5f);
    EXPECT_NE(anim.muiMaterialAnimId, kMaterialAnimHandleInvalid);
    EXPECT_EQ(Result().fBumpFactor, 1.0f);
    Run(0.6f);
    EXPECT_EQ(anim.muiMaterialAnimId, kMaterialAnimHandleInvalid);
    EXPECT_EQ(Result().fEmissiveFactor, 2.0f) << "the result stays as it ended";

    // Channels without keys never run: looping or not, such an animation ends at once.
    Play(1, kMaterialAnimPlay_Loop);
    Run(kfStep);
    EXPECT_EQ(anim.muiMaterialAnimId, kMaterialAnimHandleInvalid);
}

TEST_F(MaterialAnim, ATextureTransformScalesAndTurnsAboutItsPivots)
{
    constexpr float kfTurn = 2.0f * std::numbers::pi_v<float>;
    struct Case {
        float fRadians;
        BUVector2 vScale, vTrans, vPivot;
        float fSin, fCos;
    } const cases[] = {
        {0.0f, {2, 2}, {0, 0}, {0.5f, 0.5f}, 0, 1},
        {0.0f, {2, 3}, {0.25f, 0.5f}, {0.25f, 0.25f}, 0, 1},
        {kfTurn, {1, 1}, {0, 0}, {0.25f, 0.25f}, 0, 1}, // One whole turn.
        {kfTurn / 4, {1, 1}, {0.5f, 0}, {0.25f, 0.25f}, 1, 0},
    };
    std::vector<DWMaterialAnimation> anims;
    for (const Case& c : cases) {
        const DWMaterialKey key = {
            .fTime = 0, .vTranslation = c.vTrans, .fRotation = c.fRadians, .vScale = c.vScale};
        anims.push_back({"Turn", {{kCMMaterialAnimationType_UV, {key}, 0, c.vPivot}}});
    }
    Start(anims);
    for (u32 i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        Play(i, kMaterialAnimPlay_Loop);
        Run(kfStep);
        const BUMatrix& mat = Result().UVTransform[0];
        EXPECT_EQ(Result().uiFlags, u32{kMatAnimResult_UV0}) << i;
        EXPECT_NEAR(mat.m[0][0], c.fCos * c.vScale.x, 1e-5f) << i;
        EXPECT_NEAR(mat.m[0][1], c.fSin * c.vScale.y, 1e-5f) << i;
        EXPECT_NEAR(mat.m[1][0], -c.fSin * c.vScale.x, 1e-5f) << i;
        EXPECT_NEAR(mat.m[1][1], c.fCos * c.vScale.y, 1e-5f) << i;
        // The pivot, stored with y upwards, stays where it is: only the translation moves it.
        const BUVector2 vPivot = {c.vPivot.x, 1.0f - c.vPivot.y};
        const float fX = vPivot.x * mat.m[0][0] + vPivot.y * mat.m[1][0] + mat.m[3][0];
        const float fY = vPivot.x * mat.m[0][1] + vPivot.y * mat.m[1][1] + mat.m[3][1];
        EXPECT_NEAR(fX, vPivot.x + c.vTrans.x, 1e-5f) << i;
        EXPECT_NEAR(fY, vPivot.y + c.vTrans.y, 1e-5f) << i;
        if (i == 0) {
            // Doubled about the middle: the origin goes half a unit back.
            EXPECT_NEAR(mat.m[3][0], -0.5f, 1e-5f);
            EXPECT_NEAR(mat.m[3][1], -0.5f, 1e-5f);
        }
    }
}

TEST_F(MaterialAnim, AChainedAnimationWaitsForTheEndOfTheCurrentCycle)
{
    constexpr auto kEmissive = kCMMaterialAnimationType_EmissiveFactor;
    Start({{"First", {{kEmissive, {Factor(0, 0), Factor(1, 1)}}}},
           {"Second", {{kEmissive, {Factor(0, 10), Factor(1, 11)}}}}});
    Play(0, kMaterialAnimPlay_Loop);
    Run(0.5f);
    Play(1, kMaterialAnimPlay_Chain);
    EXPECT_EQ(anim.muiMaterialAnimId, MakeMaterialAnimHandle(0, 0));
    Run(0.4f);
    EXPECT_NEAR(Result().fEmissiveFactor, 0.9f, 1e-3f) << "the first plays out its cycle";
    u32 uiSteps = 0;
    for (; anim.muiMaterialAnimId == MakeMaterialAnimHandle(0, 0) && uiSteps < 10; ++uiSteps)
        Run(kfStep);
    EXPECT_EQ(anim.muiMaterialAnimId, MakeMaterialAnimHandle(0, 1));
    EXPECT_LE(uiSteps, 3u) << "it begins as the first one ends";
    EXPECT_NEAR(Result().fEmissiveFactor, 1.0f, 1e-3f) << "the first shows its end";
    Run(0.5f);
    EXPECT_NEAR(Result().fEmissiveFactor, 10.5f, 1e-3f) << "then the second from its start";
}

} // namespace
