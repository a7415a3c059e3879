/*
 * Pins the slot counts and alignment of the engine's class pools. Each class has its own static
 * sPool of a different type, so Row wraps the calls in functions that one loop can run over a
 * table. For each row the loop initialises the pool, checks its first count, then takes one slot
 * too many to force a single growth. The material table's entry pool is checked separately, since
 * its registry fills it.
 */
#include "MemoryFixture.h"

#include "BaseUtils/Containers/BUMTHash.h"
#include "Engine/Audio2/ADAudioObject.h"
#include "Engine/Audio2/ADStreamFileOffset.h"
#include "Engine/GameLogic/GLLogicInstance.h"
#include "Engine/GameLogic/GLPostedMessage.h"
#include "Engine/GameObj/GO3dObj.h"
#include "Engine/GameObj/GO3dObjShadow.h"
#include "Engine/GameObj/GOEmitter.h"
#include "Engine/GameObj/GOGameObj.h"
#include "Engine/GameObj/GOObjLock.h"
#include "Engine/Graphics/Materials/GRMaterial.h"
#include "Engine/Graphics/ProbeSet/GRProbeSetRequest.h"
#include "Engine/Hud/HUDWindow.h"
#include "Engine/Physic/Bodies/PSRigidBodyGO.h"
#include "Engine/Resources/RZGeometry.h"
#include "Engine/Resources/RZParamBlock.h"
#include "Engine/Resources/RZTexture.h"
#include "Engine/Streaming/STFile.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

/// How a class's pool is laid out and grows, as the engine's memory budget sets it.
struct PoolRow {
    // Labels failure messages, because the loop cannot tell the classes apart otherwise.
    const char* pszClass;
    // A minimum: slots aligned more strictly pass too.
    u32 uiAlign;
    u32 uiFirstCount;
    u32 uiGrowth;
    // Has to run before Take and GetSlotCount, as it gives the pool its first slots.
    std::function<void()> StaticInit;
    std::function<void*()> Take;
    std::function<u32()> GetSlotCount;
};

template <class T>
PoolRow Row(const char* pszClass, u32 uiAlign, u32 uiFirstCount, u32 uiGrowth)
{
    return {pszClass,
            uiAlign,
            uiFirstCount,
            uiGrowth,
            [] { T::StaticInit(); },
            [] { return T::sPool.Alloc(); },
            [] { return T::sPool.GetNbElementsAllocated(); }};
}

class PooledClass : public MemoryFixture {};

TEST_F(PooledClass, StartsAndGrowsByTheBudgetedCounts)
{
    // These numbers repeat what each class sets for its pool, so a change there has to be made
    // here as well.
    const PoolRow rows[] = {
        Row<GOGameObj>("GOGameObj", 16, 512, 64),
        Row<GO3dObj>("GO3dObj", 32, 256, 16),
        Row<GOEmitter>("GOEmitter", 32, 448, 32),
        Row<PSRigidBodyGO>("PSRigidBodyGO", 16, 256, 16),
        Row<GLPostedMessage>("GLPostedMessage", 16, 512, 128),
        Row<HUDWindow>("HUDWindow", 16, 1536, 128),
        Row<RZParamBlock>("RZParamBlock", 32, 1792, 64),
        Row<ADStreamFileOffset>("ADStreamFileOffset", 16, 3584, 256),
        Row<GLLogicInstance>("GLLogicInstance", 16, 1024, 128),
        Row<RZTexture>("RZTexture", 16, 256, 128),
        Row<RZGeometry>("RZGeometry", 16, 256, 16),
        Row<STFile>("STFile", 16, 32, 16),
        Row<GOCriticalSectionRef>("GOCriticalSectionRef", 16, 11, 5),
        Row<GRProbeSetRequest>("GRProbeSetRequest", 16, 1, 1),
        Row<GO3dObjShadow>("GO3dObjShadow", 8, 16, 16),
        Row<ADAudioObjectByBone>("ADAudioObjectByBone", 4, 128, 32),
    };
    for (const PoolRow& row : rows) {
        row.StaticInit();
        EXPECT_EQ(row.GetSlotCount(), row.uiFirstCount) << row.pszClass;
        std::vector<void*> slots;
        // The <= takes one slot more than the pool starts with. GOCriticalSectionRef has 11, so
        // the twelfth take adds 5 and the count becomes 16.
        for (u32 i = 0; i <= row.uiFirstCount; ++i)
            slots.push_back(row.Take());
        EXPECT_EQ(row.GetSlotCount(), row.uiFirstCount + row.uiGrowth) << row.pszClass;
        // Includes the slot from the added memory, whose alignment the first batch says nothing
        // about.
        EXPECT_TRUE(std::ranges::all_of(slots, [&](void* p) { return IsAligned(p, row.uiAlign); }))
            << row.pszClass;
    }
}

TEST_F(PooledClass, TheMaterialTableHasItsFirstEntriesBeforeAnyMaterial)
{
    using Entry = BUMTHashEntry<u64, GRMaterial*, 2048>;
    GRMaterial::StaticInitRegistry();
    // Entry must name the same template arguments as the registry's table; other arguments would
    // name another class with its own sPool. All 2048 entries exist, but none is in use yet.
    EXPECT_EQ(Entry::sPool.GetNbElementsAllocated(), 2048u);
    EXPECT_EQ(Entry::sPool.GetNbUsed(), 0u);
    GRMaterial::StaticRelease();
}

} // namespace
