/*
 * Builds small soft meshes and checks them at two levels. The first tests hand a serialized
 * DWSoftMesh straight to SBMesh::Create and read back the vertices that SetupDynMesh writes into a
 * raw buffer. The later ones put the same kind of data into a geometry on a disc, create the mesh
 * through the soft body API, step the world, and look at drawn pixels or at particle positions.
 * There the object has to be loaded and found by name first, because the API creates a mesh on an
 * object's geometry.
 */
#include "API/API3dObj.h"
#include "API/APISoftBody.h"
#include "BaseUtils/Math/BUMathDecode.h"
#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWBody.h"
#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWMaterial.h"
#include "DiscWriter/DWSoftMesh.h"
#include "Engine/GameObj/GO3dObj.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Physic/SoftBody/SBMesh.h"
#include "Support/TestPhysics.h"
#include "Support/TestPicture.h"

#include <cmath>
#include <memory>
#include <utility>

namespace {

// The result is null where SBMesh::Create refuses the bytes, and the tests rely on that.
// uiNbVertices counts the vertices that are written, not those in the data: a two-sided mesh with
// two vertices needs 4.
std::unique_ptr<SBMesh> Make(std::span<const u8> bytes, u32 uiNbVertices, bool bTwoSided = false)
{
    return std::unique_ptr<SBMesh>(SBMesh::Create(
        {}, {uiNbVertices, bTwoSided, 0, bytes.data(), static_cast<u32>(bytes.size())}));
}

/// Two triangles that face up and share the edge along z, with a vertex in the middle of the first.
DWSoftMesh Roof(float fEaves)
{
    // Particles 0 and 1 form the ridge, and 2 and 3 the eaves at x = 3 and x = -3. A vertex with
    // weights is placed in a triangle, so the first lies at a third of each corner, (1, fEaves /
    // 3, 1), and the second wholly on corner 1 of triangle 0, which is particle 2. A vertex given
    // as an index alone, as in later tests, sits on that particle.
    return {.particles = {{{0, 0, 0}}, {{0, 0, 3}}, {{3, fEaves, 0}}, {{-3, fEaves, 0}}},
            .triangles = {{0, 2, 1}, {0, 1, 3}},
            .vertices = {{0, BUVector3(1.0f / 3.0f)}, {0, kvAxisY}}};
}

TEST(SoftMesh, IsFlatWhereItsParticlesAreAndBulgesOverARidge)
{
    TestPhysics world;
    // Each vertex takes 16 bytes, with the position at the start and the normal's y as a signed
    // byte at offset 13, where 64 stands for 1.
    u8 vertices[4][16];
    const auto Position = [&](u32 i) {
        BUByteReader in(vertices[i]);
        return ReadVector3(in);
    };

    // Two-sided output puts the back faces' copies after the front ones, so rows 2 and 3 repeat
    // the positions of rows 0 and 1 with their normals reversed. The pointer to row 0 serves as
    // the start of all four rows.
    Make(Roof(0.0f).Bytes(), 4, true)->SetupDynMesh(BUMatrix::Identity(), vertices[0]);
    EXPECT_LT(Distance(Position(0), {1, 0, 1}), 1e-3f);
    EXPECT_LT(Distance(Position(1), {3, 0, 0}), 1e-3f);
    EXPECT_EQ(Position(2), Position(0));
    EXPECT_NEAR(static_cast<s8>(vertices[0][13]), 64, 1);
    EXPECT_NEAR(static_cast<s8>(vertices[2][13]), -64, 1);

    Make(Roof(-3.0f).Bytes(), 2)->SetupDynMesh(BUMatrix::Identity(), vertices[0]);
    // On the flat triangle the first vertex would be at (1, -1, 1). This face falls at 45 degrees,
    // so its normal has equal x and y, and a bulge along it must shift both by the same amount.
    const BUVector3 vBulge = Position(0) - BUVector3(1, -1, 1);
    EXPECT_GT(vBulge.y, 0.05f);
    EXPECT_NEAR(vBulge.x, vBulge.y, 1e-3f);
}

TEST(SoftMesh, RefusesDataThatIsCutShortOrPointsAstray)
{
    TestPhysics world;
    DWSoftMesh roof = Roof(0.0f);
    const DWBytes bytes = roof.Bytes();
    // Every length short of the whole is tried, from no bytes at all up to one byte too few.
    for (size_t uiSize = 0; uiSize < bytes.Size(); ++uiSize)
        EXPECT_FALSE(Make(bytes.Span().first(uiSize), 2)) << uiSize;

    // There are four particles, 0 to 3, so 4 is the first index out of range, both for a vertex
    // and for a triangle's corner below.
    roof.vertices[0] = {4};
    EXPECT_FALSE(Make(roof.Bytes(), 2));
    // Starts again from good data, so that the bad corner is the only reason left for a refusal.
    roof = Roof(0.0f);
    roof.triangles[1][2] = 4;
    EXPECT_FALSE(Make(roof.Bytes(), 2));
}

TEST(SoftMesh, AParticleBetweenFacesThatCancelOutPointsUp)
{
    // Particle 0 joins an upward face to one that is turned over and tilted by the lift of its
    // far corner, so their normals sum to about (0, 0, lift).
    TestPhysics world;
    // The faces count with unit normals. At a lift of 0.1 these are (0, 1, 0) and about (0,
    // -0.995, 0.0995), which add up to (0, 0.005, 0.0995). At 1e-5 the sum is too short to give a
    // direction, and up is expected as it is for a sum of zero.
    const struct {
        float fLift;
        BUVector3 vNormal;
    } kCases[] = {
        {0.0f, kvAxisY}, {1e-5f, kvAxisY}, {0.1f, Normalized(BUVector3{0, 0.005f, 0.0995f})}};
    for (const auto& [fLift, vNormal] : kCases) {
        const DWSoftMesh fold{.particles = {{{0, 0, 0}}, {{1, 0, 0}}, {{0, 0, 1}}, {{0, fLift, 1}}},
                              .triangles = {{0, 1, 2}, {0, 3, 1}},
                              .vertices = {{0}}};
        const auto pMesh = Make(fold.Bytes(), 1);
        ASSERT_TRUE(pMesh);
        u8 vertex[16];
        pMesh->SetupDynMesh(BUMatrix::Identity(), vertex);
        EXPECT_LT(Distance(pMesh->mSpringParticlesArray[0].vNormal, vNormal), 1e-3f) << fLift;
        // The cast drops the fraction: in the last case y is about 0.05, and 0.05 * 64 = 3.2 is
        // stored as 3.
        EXPECT_EQ(static_cast<s8>(vertex[13]), static_cast<s8>(vNormal.y * 64.0f)) << fLift;
    }
}

TEST(SoftMesh, IsDrawnHangingFromItsObject)
{
    constexpr float kfDepth = 20.0f;
    const DWMesh square = DWMesh::Quad(kvZero, kvAxisX * 2.0f, kvAxisY * 2.0f);
    // The first two triangles share the diagonal from 1 to 2; the third adds the other one, from 0
    // to 3.
    DWSoftMesh soft{.triangles = {{0, 1, 2}, {1, 3, 2}, {0, 3, 1}}};
    for (const DWVertex& vertex : square.vertices) {
        // The index is taken before the particle is added, so vertex n gets particle n. The corner
        // at (-2, 2, 0) has 0 where the others have 1, and is the one that the square hangs by.
        soft.vertices.push_back({static_cast<u16>(soft.particles.size())});
        soft.particles.push_back(
            {vertex.vPosition, vertex.vPosition == BUVector3(-2, 2, 0) ? 0.0f : 1.0f});
    }
    DWMaterial red = DWMaterial::Plain("red", 0xFF0000FF);
    red.uiFlags |= kMaterialFlag_SoftMesh;
    const DWGeomLOD lod{.prims = {{.mesh = square, .softBody = soft.Bytes()}}};
    DWDisc disc;
    disc.Main().Add(DWGeometry("banner", {.lods = {lod}, .materials = {{"red", red.Chunk()}}}));
    // In the world the square covers x from 1 to 5 and y from -2 to 2, with the held corner at (1,
    // 2). Hanging, its diagonal of 4 * sqrt(2) = 5.66 reaches down to y = -3.66. So (4.5, 1.5) is
    // covered only before the fall and (1, -3) only after it.
    disc.Main().Add(
        DWGameObj{.name = "pole", .local = BUMatrix::Translation({3, 0, kfDepth})}.Resource(
            DW3dObj{.geometry = "banner"}));
    TestPicture picture(disc);
    GXImage image = picture.Draw();
    EXPECT_THAT(picture.At(image, {4.5f, 1.5f, kfDepth}), IsRGB(255, 0, 0));

    const GameObjHandle hPole =
        gpGameObjMgrPtr->FindGameObjFromCRC(GO3dObj::kType, DWNameCRC("pole"), false);
    // The geometry has a single primitive, at index 0, so index 1 yields no mesh.
    EXPECT_EQ(gpAPISoftBody->CreateDynamicMesh(hPole, nullptr, 1, kSBCreationFlag_None),
              kSoftBodyHandleInvalid);
    const SoftBodyHandle hMesh =
        gpAPISoftBody->CreateDynamicMesh(hPole, nullptr, 0, kSBCreationFlag_Quick);
    ASSERT_NE(hMesh, kSoftBodyHandleInvalid);
    // The primitive already has its mesh, and a second one is refused while that exists.
    EXPECT_EQ(gpAPISoftBody->CreateDynamicMesh(hPole, nullptr, 0, kSBCreationFlag_None),
              kSoftBodyHandleInvalid);
    // Damping lets the swing die down within the 600 steps, so that the picture shows the rest
    // position.
    gpAPISoftBody->SpringSysSetParams(hMesh, {.fDamping = 0.05f});
    TestPhysics::Step(600);

    // It hangs by a corner, with its diagonal straight down.
    image = picture.Draw();
    EXPECT_THAT(picture.At(image, {4.5f, 1.5f, kfDepth}), IsRGB(0, 0, 0));
    EXPECT_THAT(picture.At(image, {1.0f, -3.0f, kfDepth}), IsRGB(255, 0, 0));

    // With none of its motion shown it is drawn square as it was made, though it still hangs.
    gpAPI3dObj->SetObjectSoftBodyInterpolation(hPole, nullptr, 0.0f);
    image = picture.Draw();
    EXPECT_THAT(picture.At(image, {4.5f, 1.5f, kfDepth}), IsRGB(255, 0, 0));
    EXPECT_THAT(picture.At(image, {1.0f, -3.0f, kfDepth}), IsRGB(0, 0, 0));
    gpAPI3dObj->SetObjectSoftBodyInterpolation(hPole, nullptr, 1.0f);
    image = picture.Draw();
    EXPECT_THAT(picture.At(image, {4.5f, 1.5f, kfDepth}), IsRGB(0, 0, 0));
    EXPECT_THAT(picture.At(image, {1.0f, -3.0f, kfDepth}), IsRGB(255, 0, 0));

    // The particles go back to the shape they were made in, at the object's place, and are
    // reported in world space.
    gpAPISoftBody->ResetDynamicMesh(hMesh);
    BUVector3 vPositions[4];
    gpAPISoftBody->GetParticlePositions(hMesh, vPositions);
    for (u32 i = 0; i < 4; ++i)
        EXPECT_LT(Distance(vPositions[i], square.vertices[i].vPosition + BUVector3(3, 0, kfDepth)),
                  1e-4f);
}

} // namespace

TEST(SoftMesh, LeavesAMarkedShapeTheWayItFaces)
{
    // Two quick level squares of side 0.2, each inside a ball of radius 1 about (0, 0.5, 0) that
    // their objects carry, their particles facing up as they do until the mesh is drawn. Each
    // particle lies below the ball's centre, so that the nearest way out is down and away; through
    // a ball marked to send meshes out the way that they face, it is straight up, to the height 0.5
    // + sqrt(1.05^2 - 0.1^2 - 0.1^2) with the margin of 0.05. Going down, the square spreads, and
    // its links then draw it in and down a little.
    const DWMesh square = DWMesh::Quad(kvZero, kvAxisX * 0.1f, kvAxisZ * 0.1f);
    DWSoftMesh soft{.triangles = {{0, 1, 2}, {1, 3, 2}}};
    for (const DWVertex& vertex : square.vertices) {
        soft.vertices.push_back({static_cast<u16>(soft.particles.size())});
        soft.particles.push_back({vertex.vPosition, 1.0f});
    }
    DWMaterial red = DWMaterial::Plain("red", 0xFF0000FF);
    red.uiFlags |= kMaterialFlag_SoftMesh;
    const DWGeomLOD lod{.prims = {{.mesh = square, .softBody = soft.Bytes()}}};
    DWDisc disc;
    disc.Main().Add(DWGeometry("sheet", {.lods = {lod}, .materials = {{"red", red.Chunk()}}}));
    // Each particle is sqrt(0.5^2 + 0.1^2 + 0.1^2) = sqrt(0.27) from the centre. Scaled out to
    // 1.05, its drop of 0.5 becomes 1.01, which gives y = -0.51 for the plain ball; the marked one
    // gives 1.54. The objects are 10 apart, so each sheet meets only its own ball.
    const struct {
        const char* pszName;
        u32 uiFlags;
        float fX, fY, fTolerance;
    } kCases[] = {
        {"plain", kPrimFlag_Active, 0.0f, 0.5f - 1.05f * 0.5f / std::sqrt(0.27f), 0.05f},
        {"marked", kPrimFlag_Active | kPrimFlag_SoftMeshOutside, 10.0f,
         0.5f + std::sqrt(1.05f * 1.05f - 0.02f), 0.01f},
    };
    for (const auto& [pszName, uiFlags, fX, fY, fTolerance] : kCases) {
        const DWBodyPrim ball{.shape = DWShape::Sphere(1.0f),
                              .fMass = 0.0f,
                              .pose = BUMatrix::Translation({0, 0.5f, 0}),
                              .uiFlags = PSPrimFlags_e(uiFlags)};
        disc.Main().Add(DWGameObj{.name = pszName,
                                  .local = BUMatrix::Translation({fX, 0, 0}),
                                  .chunks = {DWBody{.prims = {ball}}.Chunk()}}
                            .Resource(DW3dObj{.geometry = "sheet"}));
    }
    // The picture only provides the loaded world here. Draw is not called, which keeps the
    // particles' first normals.
    TestPicture picture(disc);

    SoftBodyHandle hMeshes[2];
    for (u32 i = 0; i < 2; ++i) {
        const GameObjHandle hSheet = gpGameObjMgrPtr->FindGameObjFromCRC(
            GO3dObj::kType, DWNameCRC(kCases[i].pszName), false);
        hMeshes[i] = gpAPISoftBody->CreateDynamicMesh(hSheet, nullptr, 0, kSBCreationFlag_Quick);
        ASSERT_NE(hMeshes[i], kSoftBodyHandleInvalid);
        // Both sheets get the same flags, so that only the flag on the ball tells the two cases
        // apart.
        gpAPISoftBody->SpringSysAddCollisionObjFlags(hMeshes[i], 1);
    }
    TestPhysics::Step(1);
    for (u32 i = 0; i < 2; ++i) {
        BUVector3 vPositions[4];
        ASSERT_EQ(gpAPISoftBody->GetParticlePositions(hMeshes[i], vPositions), 4u);
        for (const BUVector3& vPosition : vPositions)
            EXPECT_NEAR(vPosition.y, kCases[i].fY, kCases[i].fTolerance) << kCases[i].pszName;
    }
}
