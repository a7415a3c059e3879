/*
 * Runs small Lua scripts through the script API and checks their results, the globals they share
 * with the engine and what is left after errors. A Record holds a script in the layout the API
 * takes; Run executes it in the fixture's environment, checks that the Lua stack is empty again
 * and gives the results as integers. A record passed by reference may be rewritten as bytecode by
 * its first run, and several tests run it twice for that reason.
 */
#include "Engine/Script/SCScriptMgr.h"
#include "API/APIScript.h"
#include "Support/APIEntryNames.h"
#include "Support/TestEngine.h"
#include "Support/TestThread.h"

#include <gmock/gmock.h>
#include <span>

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// The text lies right behind the header and has no terminator, as the header gives its length. A
// source may have at most 1024 bytes: copy would cut a longer one while the header kept the full
// length.
struct Record {
    explicit Record(std::string_view source)
        : header{kScriptType_Source, u32(source.size()), sizeof(bytes), 0, 0}
    {
        source.copy(bytes, sizeof(bytes));
    }

    Script header;
    char bytes[1024];
};

class Scripts : public testing::Test {
protected:
    // Runs before the members are destroyed, so the engine is still there to take the environment
    // back.
    ~Scripts() override { gpAPIScript->DestroyScriptEnvironment(pEnv); }

    /// The results as integers, or the error alone.
    std::vector<s64> Run(Record& record, const char* pszName = "")
    {
        ScriptReturnValue values[4];
        const u32 uiCount = gpAPIScript->RunScript(pEnv, &record.header, values, 4, pszName);
        EXPECT_EQ(gpAPIScript->GetStackSize(pEnv), 0u);
        // There is room for four results, so a larger number is an error code and is returned by
        // itself.
        if (uiCount > 4)
            return {uiCount};
        std::vector<s64> results;
        for (const ScriptReturnValue& value : std::span(values, uiCount))
            results.push_back(value.i32);
        return results;
    }

    std::vector<s64> Run(std::string_view source, const char* pszName = "")
    {
        Record record(source);
        return Run(record, pszName);
    }

    TestEngine engine;
    // Declared after the engine, because the API can be used once an engine exists.
    void* pEnv = gpAPIScript->CreateScriptEnvironment(kScriptLibraryFlag_None);
};

TEST_F(Scripts, SourceBecomesBytecodeOnlyIfThereIsRoom)
{
    // Five values are returned but four fit. True reads as 1 and the string as 0.
    Record roomy("return 5, true, 'x', -7, 9"), tight = roomy;
    // The buffer now ends with the source, so bytecode has no room and this record has to stay
    // source.
    tight.header.uiBufferSize = tight.header.uiDataSize;
    // The second round runs the first record from its bytecode and the other from source again,
    // with the same results.
    for (int i = 0; i < 2; ++i) {
        EXPECT_THAT(Run(roomy), ElementsAre(5, 1, 0, -7));
        EXPECT_THAT(Run(tight), ElementsAre(5, 1, 0, -7));
        EXPECT_EQ(roomy.header.uiType, 0xDECAC0DE);
        EXPECT_EQ(tight.header.uiType, 0xC0DEC0DE);
    }
}

TEST_F(Scripts, AModuleFunctionReentersTheTable)
{
    // Static, because a lambda that is to become a plain function pointer cannot capture it.
    static std::string sTrace;
    const ScriptFunction function = {
        "Less", [](lua_State* pLua) {
            gpAPIScript->GetStackTrace(pLua, [](const char* pszText) { sTrace = pszText; });
            // Parameters are counted from the last one: in MathLess(9, 2) index 0 is 2 and index 1
            // is 9, which gives 7.
            gpAPIScript->ParamsPushInt32(pLua, gpAPIScript->ParamsGetInt32(pLua, 1) -
                                                   gpAPIScript->ParamsGetInt32(pLua, 0));
            return 1;
        }};
    // The module's name and the function's are joined, so scripts call MathLess.
    gpAPIScript->DefineScriptAPI(pEnv, "Math", &function, 1);
    EXPECT_THAT(Run("local t = {1, 2}\nreturn MathLess(9, 2), 0"), ElementsAre(7, 0));
    EXPECT_THAT(sTrace, HasSubstr("<undefined source> @ <anonymous> [line 2]\n"
                                  "  - t = {} [length=2]\n"));
    // A named script is its own source, and stays so once it is bytecode.
    Record named("return MathLess(3, 1)");
    for (int i = 0; i < 2; ++i) {
        sTrace.clear();
        EXPECT_THAT(Run(named, "flame"), ElementsAre(2));
        EXPECT_THAT(sTrace, HasSubstr("\nflame @ <anonymous> [line 1]\n")) << i;
    }
}

TEST_F(Scripts, FailuresLeaveTheStackBalancedAndTheLockFree)
{
    Record compiled("return 1");
    // Turns the record into bytecode in place, so that the copies made next are bytecode as well.
    Run(compiled);
    Record foreign = compiled, disguised = compiled, overlong("return 1");
    foreign.bytes[6] ^= 1; // The byte order.
    disguised.header.uiType = kScriptType_Source;
    // Less than the eight bytes the header says the script has.
    overlong.header.uiBufferSize = 4;
    // An empty file would load without an error, so the failure of dofile and loadfile shows that
    // scripts cannot use them. The loop copies each record because a run may rewrite it.
    for (Record record : {Record("return +"), Record("error('no')"), Record("dofile('/dev/null')"),
                          Record("loadfile('/dev/null')"), foreign, disguised, overlong})
        EXPECT_THAT(Run(record), ElementsAre(0x80000002));

    EXPECT_EQ(gpScriptMgrPtr->mpCurrentScriptEnvHandle, nullptr);
    bool bEntered = false;
    // If a failed script had kept the lock, this thread would be stuck in the call and the flag
    // would stay false.
    const TestThread other(1, [&] { bEntered = gpAPIScript->GetStackSize(pEnv) == 0; });
    OSSleepMilliseconds(1);
    EXPECT_TRUE(bEntered);
}

TEST_F(Scripts, GlobalsGoBothWays)
{
    // A sub-array's value is the number of elements after it that belong to it. The first takes
    // one, so t.in2[1] is 4. The second claims 99 but must stop at the end of the list, so t[1][1]
    // is -3. Elements without a name are numbered from 1.
    const ScriptTableElement elements[] = {{"on", kScriptTableElementType_Bool, {.b = true}},
                                           {"in2", kScriptTableElementType_SubArray, {1}},
                                           {nullptr, kScriptTableElementType_Float, {.f = 4}},
                                           {nullptr, kScriptTableElementType_SubArray, {99}},
                                           {nullptr, kScriptTableElementType_Int32, {-3}}};
    gpAPIScript->GlobalsSetTable(pEnv, elements, 5, "t");
    const s32 iValues[] = {1, 2, 3, 4};
    // Two values, eight bytes apart: 1 and 3 are taken, and so odd[2] is 3.
    gpAPIScript->GlobalsSetInt32Table(pEnv, iValues, 2, 8, "odd");
    // The function that the script returns becomes the global f; n and s are set along the way.
    Record maker("n = 2.5; s = '1'; return function() return odd[2] end");
    EXPECT_EQ(gpAPIScript->GlobalsCreateFunction(pEnv, "f", &maker.header), 0u);
    // t.on must arrive as the number 1, since Lua cannot add to a boolean.
    EXPECT_THAT(Run("return t.on + 1, t.in2[1], t[1][1], f()"), ElementsAre(2, 4, -3, 3));

    EXPECT_EQ(gpAPIScript->GlobalsGetInteger(pEnv, "t", "on"), 1);
    // n is a number and has no fields, so the answer is 0 and not an error. The string '1' below
    // is not converted either.
    EXPECT_EQ(gpAPIScript->GlobalsGetInteger(pEnv, "n", "field"), 0);
    EXPECT_EQ(gpAPIScript->GlobalsGetFloat(pEnv, "n", nullptr), 2.5f);
    EXPECT_EQ(gpAPIScript->GlobalsGetFloat(pEnv, "s", nullptr), 0.0f);
    // Creating a global now raises an error, which the API has to catch. Lua calls __newindex just
    // for absent keys, so deleting the existing t still works.
    Run("setmetatable(_G, {__newindex = error})");
    gpAPIScript->GlobalsSetTable(pEnv, elements, 1, "refused");
    gpAPIScript->GlobalsDelete(pEnv, "t");
    EXPECT_THAT(Run("return t == nil, refused == nil"), ElementsAre(1, 1));
}

TEST(ScriptTable, KeepsItsOrder)
{
    // The names in the order of the table's entries; moving, inserting or removing one makes the
    // test fail.
    EXPECT_STREQ(
        API_ENTRY_NAMES(APIScript),
        "CreateScriptEnvironment DestroyScriptEnvironment DefineScriptAPI ParamsGetInt32 "
        "ParamsGetUInt32 ParamsGetFloat ParamsGetString ParamsGetBool ParamsPushInt32 "
        "ParamsPushFloat ParamsPushBool ParamsPopFromStack GlobalsGetInteger GlobalsGetFloat "
        "GetStackTrace ParamsPushUInt32 GlobalsSetTable GlobalsDelete GlobalsSetInt32Table "
        "GlobalsSetUInt32Table GlobalsSetFloatTable ParamsPushTable GetStackSize "
        "GlobalsCreateFunction ParamsPushNil RunScript");
}

} // namespace
