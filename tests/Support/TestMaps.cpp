/*
 * Starts an engine on a disc whose extra package holds one environment for each component given,
 * and makes simple terrain and rays to test against it. The package is built while the base class
 * is being initialised, so it is on the disc before the engine starts, and the constructor's body
 * then loads it.
 */
#include "Support/TestMaps.h"

#include "DiscWriter/DWEnvironment.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Platform/Host/HostExit.h"

#include <cmath>

namespace {

const DWDisc& AddEnvironments(DWDisc& disc, const std::vector<DWChunk>& components)
{
    DWPackage& package = disc.AddPackage({.uiID = TestMaps::kPackageID, .name = "Maps"});
    // Environment i holds just component i, so the index of a component is also the uiEnvironment
    // to pass later.
    for (size_t i = 0; i < components.size(); ++i)
        package.Add(DWEnvironment("Environment" + std::to_string(i), {components[i]}));
    return disc;
}

} // namespace

TestMaps::TestMaps(const std::vector<DWChunk>& components, DWDisc disc)
    : TestEngine(AddEnvironments(disc, components))
{
    if (!LoadPackage(kPackageID))
        HostFatal("the test's maps did not load");
}

PSCollisionMap& TestMaps::CollisionMap(u32 uiEnvironment)
{
    return *gpPackageMgrPtr->GetPackage(kPackageID)->GetCollisionMap(uiEnvironment);
}

void TestMaps::Activate(u32 uiEnvironment, bool bActive)
{
    gpPackageMgrPtr->GetPackage(kPackageID)
        ->ActivateEnvironment(uiEnvironment, bActive ? u32{kEnvType_All} : 0);
}

std::vector<DWTriangle> Hills(u32 uiNbCells)
{
    // Heights stay between -2 and 2, and are 0 wherever x is 0.
    return DWGrid(uiNbCells, 1.0f,
                  [](float x, float z) { return 2.0f * std::sin(0.3f * x) * std::cos(0.23f * z); });
}

std::vector<DWTriangle> Floor(u32 uiNbCells, float fHeight)
{
    return DWGrid(uiNbCells, 1.0f, [=](float, float) { return fHeight; });
}

PSRayIntersectIn EnvRay(const BUVector3& vOrigin, const BUVector3& vRay, float fRadius)
{
    // All 64 flag bits are set, so the flags leave out no kind of surface.
    return {.origin = vOrigin, .ray = vRay, .fRadius = fRadius, .uiEnvCollideWithFlags = ~u64{0}};
}
