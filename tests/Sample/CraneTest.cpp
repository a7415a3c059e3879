#include "Scenes/Crane.h"
#include "BaseUtils/Math/BUMath.h"
#include "DiscWriter/DWPackage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

/// The crane's horizontal field of view for a vertical one, worked out at run time in long
/// double, each step rounded to float as the writer's float maths rounds it.
float Horizontal(float fVertical)
{
    volatile float fHalf = 0.5f * fVertical; // Kept from the compiler, which would work it out.
    const float fTan = static_cast<float>(std::tan(static_cast<long double>(fHalf)));
    return 2.0f * static_cast<float>(std::atan(static_cast<long double>(fTan / 0.75f)));
}

void PutBigEndian(std::vector<u8>& bytes, float fValue)
{
    u32 uiBits = 0;
    std::memcpy(&uiBits, &fValue, 4);
    for (int i = 3; i >= 0; --i)
        bytes.push_back(static_cast<u8>(uiBits >> (8 * i)));
}

} // namespace

// The sweep's field of view goes from wide to the camera's own. Its values are correctly rounded,
// so that the disc is the same whether the compiler or the maths library worked them out.
TEST(Crane, ItsSweepWidensTheViewByValuesThatNoBuildChanges)
{
    DWPackage package;
    AddCrane(package, {1.0f, 2.0f, 3.0f}, {0.0f, 1.0f, 0.0f});
    const DWBytes bytes = package.Bytes();

    std::vector<u8> fov;
    PutBigEndian(fov, Horizontal(80.0f * kfPi / 180.0f));
    PutBigEndian(fov, Horizontal(kfPi / 3.0f));
    PutBigEndian(fov, 1.2f); // Over the sweep's 1.2 s.
    EXPECT_FALSE(std::ranges::search(bytes.Span(), fov).empty());
}
