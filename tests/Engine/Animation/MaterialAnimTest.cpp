// A material's keyframed animation: its colour keys, its end and its texture transforms.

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

// Run turns seconds into updates with this step: Run(1.5f) makes 30 of them and Run(0.6f) makes
// 12.
constexpr float kfStep = 0.05f;

DWMaterialKey Key(float fTime, BUVector4 vValue)
{
    return {.fTime = fTime, .vValue = vValue};
}

// A factor has one number, carried in x; the other three components stay zero.
DWMaterialKey Factor(float fTime, float fValue)
{
    return {.fTime = fTime, .vValue = {fValue, 0, 0, 0}};
}

/// The animations of one material of a square, driven here step by step with times of our own.
class MaterialAnim : public testing::Test {
protected:
    // Builds a disc whose one object wears the animated material, then reaches that material the
    // way the engine holds it: object by name CRC, its geometry, its material list. The order of
    // `anims` gives the indices that Play takes.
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
        // The small margin absorbs the rounding of the summed steps. Without it a sum that falls
        // just short of `fSeconds` would add one more update and shift the times that the tests
        // count on.
        for (float fDone = 0.0f; fDone < fSeconds - 1e-4f; fDone += kfStep)
            anim.Update(kfStep, materials.data(), static_cast<u32>(materials.size()),
                        kGameObjHandleInvalid);
    }

    [[nodiscard]] const ANMaterialAnimResult& Result() const { return anim.GetAnimResult(); }

    // Filled by Start but kept here so that it lasts for the whole test. It is declared before the
    // span and the animation, so it is destroyed after them.
    std::optional<TestPicture> picture;
    // A view that owns nothing; Start sets it and Run hands it to each update.
    std::span<GRMaterial* const> materials;
    ANMaterialAnim anim;
};

TEST_F(MaterialAnim, AColourKeyKeepsItsAlphaInTheTopByte)
{
    constexpr auto kColor = kCMMaterialAnimationType_Color;
    Start({{"Blue", {{kColor, {Key(0, {0, 0, 1, 1})}}}}});
    // A 255, R 0, G 0, B 255 is opaque blue.
    const GRMaterialAnimation& blue = materials[0]->mppMatAnims[0];
    // The key (0, 0, 1, 1) is packed with alpha highest and blue lowest, so red and green leave
    // the two middle bytes at zero.
    ASSERT_EQ(blue.mpChannels[0].pKeyFrameData[0].uiData, 0xFF0000FFu);
    Play(0, kMaterialAnimPlay_Loop);
    Run(kfStep);
    // Compared for equality, not as a mask, so a result flag from a channel that the animation
    // lacks would also fail.
    EXPECT_EQ(Result().uiFlags, u32{kMatAnimResult_Color0});
    EXPECT_EQ(Result().vStageColor[0], BUVector4(0, 0, 1, 1));
}

TEST_F(MaterialAnim, AnAnimationEndsWhenTheLastOfItsChannelsHasPassedItsLastKey)
{
    // The two channels of Glow end at different times, bump at 1 s and emissive at 2 s, so a check
    // between them tells which one ends the animation.
    Start({{"Glow",
            {{kCMMaterialAnimationType_EmissiveFactor, {Factor(0, 0), Factor(2, 2)}},
             {kCMMaterialAnimationType_BumpFactor, {Factor(0, 0), Factor(1, 1)}}}},
           {"Empty", {{kCMMaterialAnimationType_Color, {}}}}});
    Play(0);
    Run(1.5f);
    // At 1.5 s the bump channel is past its last key and holds 1, while the emissive one still
    // runs and keeps the handle valid.
    EXPECT_NE(anim.muiMaterialAnimId, kMaterialAnimHandleInvalid);
    EXPECT_EQ(Result().fBumpFactor, 1.0f);
    // This brings the time to 2.1 s, past the last key of the longer channel as well.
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
        // The expected sine and cosine are written out, not computed, so a whole turn must give
        // exactly the same matrix as none, within the tolerance.
        float fSin, fCos;
    } const cases[] = {
        {0.0f, {2, 2}, {0, 0}, {0.5f, 0.5f}, 0, 1},
        {0.0f, {2, 3}, {0.25f, 0.5f}, {0.25f, 0.25f}, 0, 1},
        {kfTurn, {1, 1}, {0, 0}, {0.25f, 0.25f}, 0, 1}, // One whole turn.
        {kfTurn / 4, {1, 1}, {0.5f, 0}, {0.25f, 0.25f}, 1, 0},
    };
    std::vector<DWMaterialAnimation> anims;
    // One animation for each case, in the same order, so that index i names both the case and its
    // animation.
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
        // Each column carries one scale: the first that of x, the second that of y. Unequal scales
        // of 2 and 3 in the second case would show a swap.
        EXPECT_NEAR(mat.m[0][0], c.fCos * c.vScale.x, 1e-5f) << i;
        EXPECT_NEAR(mat.m[0][1], c.fSin * c.vScale.y, 1e-5f) << i;
        EXPECT_NEAR(mat.m[1][0], -c.fSin * c.vScale.x, 1e-5f) << i;
        EXPECT_NEAR(mat.m[1][1], c.fCos * c.vScale.y, 1e-5f) << i;
        // The pivot, stored with y upwards, stays where it is: only the translation moves it.
        const BUVector2 vPivot = {c.vPivot.x, 1.0f - c.vPivot.y};
        // Points are row vectors here, with the translation in row 3. In the second case the
        // stored pivot (0.25, 0.25) becomes (0.25, 0.75), and the translation must bring it to
        // (0.5, 1.25).
        const float fX = vPivot.x * mat.m[0][0] + vPivot.y * mat.m[1][0] + mat.m[3][0];
        const float fY = vPivot.x * mat.m[0][1] + vPivot.y * mat.m[1][1] + mat.m[3][1];
        EXPECT_NEAR(fX, vPivot.x + c.vTrans.x, 1e-5f) << i;
        EXPECT_NEAR(fY, vPivot.y + c.vTrans.y, 1e-5f) << i;
        // For the pivot to stay put, 0.5 * 2 plus the translation must be 0.5, which leaves -0.5
        // on both axes.
        if (i == 0) {
            // Doubled about the middle: the origin goes half a unit back.
            EXPECT_NEAR(mat.m[3][0], -0.5f, 1e-5f);
            EXPECT_NEAR(mat.m[3][1], -0.5f, 1e-5f);
        }
    }
}

} // namespace
