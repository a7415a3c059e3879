/*
 * Passes the emissive factor of city props between game logic and the package manager, which keeps
 * it as given, with no range check.
 */
#include "Engine/GameLogic/common/GLAPICity.h"

#include "Engine/Package/PKPackageMgr.h"

GL_DEFINE_API(APICity);

void GLAPICity::SetCityPropEmissiveFactor(float fFactor)
{
    gpPackageMgrPtr->mfCityPropEmissiveFactor = fFactor;
}

float GLAPICity::GetCityPropEmissiveFactor()
{
    return gpPackageMgrPtr->mfCityPropEmissiveFactor;
}
