/*
 * Links a test to the probes in the logic module. The constructor puts the module and its classes
 * on the disc and sets the global listener, through which the probes report back. Each report is
 * matched to its object by the name CRC of the game object that is running, added to that object's
 * trace and passed to the test's callback if one is set. In the other direction, RunAs carries a
 * function to a probe inside a message.
 */
#include "Support/TestLogic.h"

#include "DiscWriter/DWDataResources.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Platform/Host/HostExit.h"
#include "Platform/OS/OSHostCall.h"
#include "Support/TestBytes.h"

LogicListener* gpLogicListener = nullptr;

namespace {

// OnMessage takes this number out before tracing, so running code leaves no mark in a trace and
// does not reach onMessage.
constexpr u32 kMessage_RunCode = 0x7E570000;

struct CodeToRun {
    const std::function<void()>& code;
    bool bDone = false; ///< An object may have several probes.
};

} // namespace

TestLogic::TestLogic(DWDisc& disc)
{
    disc.AddFile("gamelogic.rso", ReadBytes(TEST_LOGIC_MODULE));

    for (const char* pszClass : {"Probe", "Machine", "Stopwatch"})
        disc.Main().Add(DWLogicCode(pszClass));
    AddObject(disc.Main(), "Tester");
    // The probes report through this plain pointer, so the object must stay in place for as long
    // as they can call.
    gpLogicListener = this;
}

void TestLogic::AddObject(DWPackage& package, const std::string& name,
                          const std::vector<DWLogic>& logics)
{
    AddObject(package, DWGameObj{.name = name, .logics = logics}.Resource());
}

void TestLogic::AddObject(DWPackage& package, const DWResource& object)
{
    mObjects[DWNameCRC(object.name)].name = object.name;
    package.Add(object);
}

GameObjHandle TestLogic::Find(const std::string& name) const
{
    return gpGameObjMgrPtr->FindGameObjFromCRC(kGameObjectType_Any, DWNameCRC(name));
}

TestLogic::Object& TestLogic::GetRunningObject()
{
    // Throws if the running object's name did not come through AddObject.
    return mObjects.at(GOGameObjMgr::GetCurrentGameObj()->muiGOCRC);
}

void TestLogic::RunAs(GameObjHandle hProbe, const std::function<void()>& code)
{
    // Lives on this stack frame and refers to the caller's function, which is enough because the
    // message is handled before SendMessage returns.
    CodeToRun toRun{code};
    gpGameObjMgrPtr->SendMessage(hProbe, kMessage_RunCode, &toRun);
    if (!toRun.bDone)
        HostFatal("object %08x has no probe to run the test's code", hProbe);
}

std::string TestLogic::TakeTrace(const std::string& name)
{
    const OSPlatformCall outsideTheHeaps;
    return std::exchange(mObjects.at(DWNameCRC(name)).trace, {});
}

const std::string& TestLogic::Trace(std::string_view step)
{
    const OSPlatformCall outsideTheHeaps;
    Object& object = GetRunningObject();
    // Puts a space before every step but the first: "Construct" and then message 5 give "Construct
    // 5".
    object.trace.append(object.trace.empty() ? "" : " ").append(step);
    // The map's nodes stay put when others are added, so the name remains valid while a callback
    // adds objects.
    return object.name;
}

void TestLogic::OnConstruct(const BaseArgs* pArgs)
{
    const std::string& name = Trace("Construct");
    if (onConstruct)
        onConstruct(name, pArgs);
}

void TestLogic::OnStep(const char* pszStep)
{
    const std::string& name = Trace(pszStep);
    if (onStep)
        onStep(name, pszStep);
}

void TestLogic::OnUpdate(float fDeltaT)
{
    if (onUpdate)
        onUpdate(GetRunningObject().name, fDeltaT);
}

u32 TestLogic::OnMessage(u32 uiMessage, void* pData)
{
    if (uiMessage == kMessage_RunCode) {
        auto& toRun = *static_cast<CodeToRun*>(pData);
        // The flag is set before the code runs, so another probe on the same object finds it set
        // and does not run the code again.
        if (!std::exchange(toRun.bDone, true))
            toRun.code();
        return 0;
    }
    const std::string& name = Trace(std::to_string(uiMessage));
    return onMessage ? onMessage(name, uiMessage, pData) : 0;
}
