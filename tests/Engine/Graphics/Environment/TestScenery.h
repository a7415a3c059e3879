#pragma once

#include "API/APIEnvironment.h"
#include "BaseUtils/BUCRC.h"
#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWEnvironment.h"
#include "DiscWriter/DWMaterial.h"
#include "DiscWriter/DWScenery.h"
#include "DiscWriter/DWTexels.h"
#include "DiscWriter/DWTexture.h"
#include "Engine/Graphics/Environment/GROctree.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Platform/GX/GXInspect.h"
#include "Support/TestPicture.h"

#include <gtest/gtest.h>

inline constexpr u32 kLevel = 2;
inline constexpr EnvironmentHandle kPlace = MakeEnvironmentHandle(kLevel, 0);

/// A square that faces the camera at the origin.
inline DWMesh Square(const BUVector3& vCentre, float fHalfSize = 1.0f)
{
    return DWMesh::Quad(vCentre, kvAxisX * fHalfSize, kvAxisY * fHalfSize);
}

inline void AddMaterial(DWScenery& scenery, const DWMaterial& material)
{
    scenery.materials.push_back({material.name, material.Chunk()});
}

/// With the materials Red, Green and Blue, in that order.
inline DWScenery Primaries()
{
    DWScenery scenery;
    AddMaterial(scenery, DWMaterial::Plain("Red", 0xFF0000FF));
    AddMaterial(scenery, DWMaterial::Plain("Green", 0x00FF00FF));
    AddMaterial(scenery, DWMaterial::Plain("Blue", 0x0000FFFF));
    return scenery;
}

inline auto LooksLike(u8 uiRed, u8 uiGreen, u8 uiBlue)
{
    constexpr int kRounding = 3;
    return ::testing::Truly([=](const GXColor& color) {
        return std::abs(color.r - uiRed) <= kRounding && std::abs(color.g - uiGreen) <= kRounding &&
               std::abs(color.b - uiBlue) <= kRounding;
    });
}

/// The engine, looking at one environment in a package of its own.
class TestScenery : public TestPicture {
public:
    /// The package speaks `languages`, when given, each of `resources` in those its mask names.
    explicit TestScenery(const DWScenery& scenery, const std::vector<DWResource>& resources = {},
                         const std::vector<Languages_e>& languages = {})
        : TestPicture(MakeDisc(scenery, resources, languages))
    {
        EXPECT_TRUE(LoadPackage(kLevel));
        RunFrames(5); // For the texels.
    }

    ~TestScenery() { EXPECT_EQ(GXGetCounters().uiRefusals, 0u); }

    /// Draws a frame.
    GXColor See(const BUVector3& vPoint) { return At(Draw(), vPoint); }

    static GROctree& Octree() { return *gpGraphicsMgrPtr->mpOctree.GetHead(); }

private:
    static DWDisc MakeDisc(const DWScenery& scenery, const std::vector<DWResource>& resources,
                           const std::vector<Languages_e>& languages)
    {
        DWDisc disc;
        DWPackage& package = disc.AddPackage({kLevel, "Level"});
        if (!languages.empty())
            package.Languages(languages);
        for (const DWResource& resource : resources)
            package.Add(resource);
        package.Add(DWEnvironment("Place", {scenery.Chunk()}));
        return disc;
    }
};
