#include "Support/TestMaps.h"

#include "DiscWriter/DWEnvironment.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageMgr.h"

#include <cmath>

DWDisc DiscWithEnvironments(const std::vector<DWChunk>& components)
{
    DWDisc disc;
    for (size_t i = 0; i < components.size(); ++i)
        disc.Main().Add(DWEnvironment("Environment" + std::to_string(i), {components[i]}));
    return disc;
}

PSCollisionMap& MainCollisionMap(u32 uiEnvironment)
{
    return *gpPackageMgrPtr->GetPackage(0)->GetCollisionMap(uiEnvironment);
}

std::vector<DWTriangle> Hills(u32 uiNbCells)
{
    return DWGrid(uiNbCells, 1.0f,
                  [](float x, float z) { return 2.0f * std::sin(0.3f * x) * std::cos(0.23f * z); });
}

std::vector<DWTriangle> Floor(u32 uiNbCells, float fHeight)
{
    return DWGrid(uiNbCells, 1.0f, [=](float, float) { return fHeight; });
}

PSRayIntersectIn EnvRay(const BUVector3& vOrigin, const BUVector3& vRay, float fRadius)
{
    return {.origin = vOrigin, .ray = vRay, .fRadius = fRadius, .uiEnvCollideWithFlags = ~u64{0}};
}
