/*
 * Checks which objects a handle and a set of search parameters select. The fixture lays out a
 * small hierarchy, a zone in the level package and an object that is killed but not yet deleted;
 * Select turns the matches into a sorted string of letters. Searches write their last find back
 * into the parameters, so the order of calls on one query matters.
 */
#include "API/APIZone.h"
#include "Engine/GameLogic/common/GLAPIResolve.h"
#include "ObjRig.h"

namespace {

/// Objects with names of one letter, along the x axis. `a` has the children `b` and `d`.
class Queries : public ObjRig {
protected:
    void SetUp() override
    {
        // Local positions add up along the parents: a is at x = 1, b at 2, c at 3 and d at 4,
        // while k is at 9 and z at 5.
        Add({.name = "a", .local = At(1), .uiGroupID = 7, .uiGroupMask = 0b011});
        Add({.name = "b", .local = At(1), .parent = "a", .uiGroupID = 7, .uiGroupMask = 0b110});
        Add({.name = "c", .local = At(1), .parent = "b", .bActive = false, .uiGroupMask = 0b100});
        Add({.name = "d", .local = At(3), .parent = "a"}, DWLight());
        Add({.name = "k", .local = At(9), .uiGroupID = 7, .logics = {{"Probe"}}});
        logic.AddObject(level, DWGameObj{.name = "z", .local = At(5)}.Resource(
                                   DWZone{{{0, 0}, {1, 0}, {0, 1}}}));
        Start();
        LoadLevel();
        // Taken while k is alive. No frame runs after the kill, so each test begins with k killed
        // but still in memory.
        hKilled = H("k");
        API().Kill(hKilled, nullptr);
    }

    /// The names of the matches, sorted; the tester is T.
    static std::string Select(GameObjHandle hObj, GetObjParams* pParams)
    {
        std::string names;
        GLAPIForEachObj(hObj, pParams, [&](const GOGameObj& obj) {
            // Stands for an object whose name is none of the letters, which here is the tester.
            char cName = 'T';
            for (const char c : std::string_view("abcdkz"))
                cName = obj.muiGOCRC == DWNameCRC({&c, 1}) ? c : cName;
            names += cName;
        });
        // Sorting makes the result independent of the search order, so these tests don't fix that
        // order.
        std::ranges::sort(names);
        return names;
    }

    GameObjHandle hKilled = 0;
};

TEST_F(Queries, ApplyEachCriterion)
{
    constexpr GetObjFlags_e kAll = kGetObjFlag_AllTypes;
    // A search over everything leaves k out even with IncludeKilled. One shared bit is enough for
    // a group mask: 0b1100 meets b's 0b110 and c's 0b100. The sphere at 3.5 takes c and d, each
    // 0.5 away, but not b at 1.5. Nearest to 9 is z, since k is dead, and a source object is not
    // its own nearest: z finds d.
    const std::pair<GetObjParams, const char*> cases[] = {
        {{}, "Tabcdz"},
        {{.uiFlags = kGetObjFlag_None}, ""},
        {{.uiFlags = kAll | kGetObjFlag_IncludeKilled}, "Tabcdz"},
        {{.uiFlags = GetObjTypeFlag(kGameObjectType_Light) | GetObjTypeFlag(kGameObjectType_Zone)},
         "dz"},
        {{.uiFlags = kAll | kGetObjFlag_GroupID, .uiGroupID = 7}, "ab"},
        {{.uiFlags = kAll | kGetObjFlag_GroupMask, .uiGroupMask = 0b1100}, "bc"},
        {{.uiFlags = kAll | kGetObjFlag_NotGroupMask, .uiNotGroupMask = 0b010}, "Tcdz"},
        {{.uiFlags = kAll | kGetObjFlag_ActiveOnly}, "Tabdz"},
        {{.uiFlags = kAll | kGetObjFlag_Package, .uiPakId = kLevel}, "z"},
        {{.uiFlags = kAll | kGetObjFlag_Sphere, .origin = {3.5f, 0, 0}, .fSphereRadius = 1}, "cd"},
        {{.uiFlags = kAll | kGetObjFlag_Nearest, .origin = {9, 0, 0}}, "z"},
        {{.uiFlags = kAll | kGetObjFlag_Farthest | kGetObjFlag_GroupID, .uiGroupID = 7}, "b"},
        {{.uiFlags = kAll | kGetObjFlag_Nearest, .uiSrcHandle = H("z")}, "d"},
    };
    // Taken by copy because the search writes to the query; a finished search leaves pLast at 0.
    for (auto [query, pszExpected] : cases) {
        EXPECT_EQ(Select(kGameObjHandleGetAll, &query), pszExpected) << std::hex << query.uiFlags;
        EXPECT_EQ(query.pLast, 0u);
    }
}

TEST_F(Queries, UnderstandEachReservedHandle)
{
    // With no logic running and no earlier search, the relative handles have nothing to refer to.
    // The last value is next to a real handle without being one.
    for (const GameObjHandle hNothing :
         {0u, kGameObjHandleInvalid, kGameObjHandleNotLoaded, kGameObjHandleCurrent,
          kGameObjHandleGetNext, kGameObjHandleLastFound, H("a") + 1}) {
        GetObjParams query;
        EXPECT_EQ(Select(hNothing, &query) + Select(hNothing, nullptr), "") << std::hex << hNothing;
        EXPECT_FALSE(API().IsValidGameObjHandle(hNothing));
    }
    EXPECT_EQ(Select(kGameObjHandleGetAll, nullptr), "");
    logic.Run([] { EXPECT_EQ(Select(kGameObjHandleCurrent, nullptr), "T"); });

    GetObjParams query{.uiFlags = kGetObjFlag_AllTypes | kGetObjFlag_GroupMask, .uiGroupMask = 7};
    // These three calls share the query's state: the first find is remembered, LastFound repeats
    // it without moving on, and GetNext yields what remains after it.
    EXPECT_EQ(Select(kGameObjHandleGetFirst, &query), "a");
    EXPECT_EQ(Select(kGameObjHandleLastFound, &query), "a");
    EXPECT_EQ(Select(kGameObjHandleGetNext, &query), "bc");

    // An object's own handle needs no criterion, but the table's type.
    EXPECT_EQ(Select(H("d"), &query), "d");
    // The last find is d, a light, so a zone function answers 0 and also clears the remembered
    // find.
    EXPECT_EQ(gpAPIZone->GetHeight(kGameObjHandleLastFound, &query), 0.0f);
    EXPECT_EQ(query.pLast, 0u);
    EXPECT_EQ(API().FindGameObjFromCRC(kGameObjectType_Zone, DWNameCRC("d")),
              kGameObjHandleInvalid);
}

TEST_F(Queries, ReachAKilledObjectOnlyOnPurposeAndADeletedOneNever)
{
    GetObjParams query{.uiFlags = kGetObjFlag_IncludeKilled};
    EXPECT_EQ(Select(hKilled, nullptr), "");
    EXPECT_EQ(Select(hKilled, &query), "k");
    // LastFound goes by the find remembered in the query, so k is reached although the flag is
    // gone.
    query.uiFlags = kGetObjFlag_None;
    EXPECT_EQ(Select(kGameObjHandleLastFound, &query), "k");
    // Logic running as a killed object can still find itself.
    logic.RunAs(hKilled, [] { EXPECT_EQ(Select(kGameObjHandleCurrent, nullptr), "k"); });
    EXPECT_TRUE(API().IsValidGameObjHandle(hKilled));

    // The copy takes the dead object's memory and handle slot.
    engine->RunFrames(2);
    API().Copy(H("a"), nullptr, nullptr, kCopyFlag_None);
    // Reusing the slot must not revive the old handle, nor the find remembered in the query.
    EXPECT_FALSE(API().IsValidGameObjHandle(hKilled));
    EXPECT_EQ(Select(kGameObjHandleLastFound, &query), "");

    BUVector3 vUp;
    // For a dead handle the outputs are still written: the world up axis becomes y, but the local
    // one zero.
    API().GetPos(hKilled, nullptr, nullptr, &vUp, nullptr, nullptr);
    EXPECT_EQ(vUp, kvAxisY);
    API().GetLocalPos(hKilled, nullptr, nullptr, &vUp, nullptr, nullptr);
    EXPECT_EQ(vUp, kvZero);
    EXPECT_TRUE(API().IsKilled(hKilled, nullptr));
    EXPECT_EQ(API().GetType(hKilled, nullptr), kGameObjectType_Invalid);
    EXPECT_EQ(API().GetTimeScale(hKilled, nullptr), 1.0f);
}

TEST_F(Queries, WalkAHierarchyAndStayWithinIt)
{
    GetObjParams query{.uiFlags = kGetObjFlag_AllTypes | kGetObjFlag_Hierarchy};
    // The walk includes the starting object and goes down to c, inactive or not. From d it must
    // not reach the sibling b.
    EXPECT_EQ(Select(H("a"), &query), "abcd");
    EXPECT_EQ(Select(H("d"), &query), "d");
    EXPECT_EQ(API().GetGameObj(H("a"), &query), H("a"));
    EXPECT_EQ(Select(kGameObjHandleGetNext, &query), "bcd");
    // Below b is just the inactive c, so b alone remains.
    query.uiFlags |= kGetObjFlag_ActiveOnly;
    EXPECT_EQ(Select(H("b"), &query), "b");
}

} // namespace
