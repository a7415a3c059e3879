#include "Support/TestLogic.h"

#include "BaseUtils/Stream/BUStream.h"
#include "DiscWriter/DWDataResources.h"
#include "Engine/GameLogic/GLLogicInstance.h"
#include "Engine/GameLogic/GLLogicMgr.h"
#include "Engine/GameObj/GOGameObj.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Loading/LDChunk.h"
#include "Engine/Package/PKPackage.h"
#include "Platform/Host/HostExit.h"
#include "Platform/OS/OSHostCall.h"

#include <fstream>

LogicListener* gpLogicListener = nullptr;

namespace {

constexpr u32 kMessage_RunCode = 0x7E570000;

struct CodeToRun {
    const std::function<void()>& code;
    bool bDone = false; ///< An object may have several probes.
};

} // namespace

TestLogic::TestLogic(DWDisc& disc)
{
    std::ifstream file(TEST_LOGIC_MODULE, std::ios::binary);
    std::vector<u8> module(std::filesystem::file_size(TEST_LOGIC_MODULE));
    file.read(reinterpret_cast<char*>(module.data()), module.size());
    disc.AddFile("gamelogic.rso", module);

    for (const char* pszClass : {"Probe", "Machine", "Stopwatch"})
        disc.Main().Add(DWLogicCode(pszClass));
    AddObject(disc.Main(), "Tester");
    gpLogicListener = this;
    Register(kCMChunkType_Gen_GameObjLibrary);
}

void TestLogic::AddObject(DWPackage& package, const std::string& name,
                          const std::vector<DWLogic>& logics)
{
    mObjects[DWNameCRC(name)].name = name;
    DWChunk entry(kCMChunkType_GenSub_Resource,
                  {DWChunk(kCMChunkType_GenSub_ResourceHeader, DWBytes().U32(DWNameCRC(name)))});
    for (const DWLogic& logic : logics)
        entry.Add(DWLogicInstance(logic));
    package.AddEntry(kCMChunkType_Gen_GameObjLibrary, entry);
}

bool TestLogic::LoadChunk(LDChunk& chunk, BUStream& stream, PKPackage* pPackage)
{
    const u32 uiCount = chunk.ReadSubPayload(stream).U32();
    LDChunk entry;
    for (u32 i = 0; i < uiCount && chunk.ReadSub(entry, stream); ++i) {
        auto* pObj = new GOGameObj;
        pObj->muiPackageOwner = pPackage->GetID();
        pPackage->AddGameObj(pObj);
        mObjects.at(entry.ReadSubPayload(stream).U32()).hObj = pObj->GetHandle();
        for (LDChunk sub; entry.ReadSub(sub, stream);) {
            if (!pObj->mLogic.Load(sub, stream, pObj))
                return false;
        }
    }
    pPackage->PostGameObjLoadChunk();
    return !stream.Fail();
}

GameObjHandle TestLogic::Find(const std::string& name) const
{
    return mObjects.at(DWNameCRC(name)).hObj;
}

TestLogic::Object& TestLogic::GetRunningObject()
{
    const GameObjHandle hRunning = GLLogicMgr::GetCurrentLogicInstance()->mpOwner->GetHandle();
    for (auto& [uiCRC, object] : mObjects) {
        if (object.hObj == hRunning)
            return object;
    }
    HostFatal("the running object has no name");
}

void TestLogic::RunAs(GameObjHandle hProbe, const std::function<void()>& code)
{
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
    object.trace.append(object.trace.empty() ? "" : " ").append(step);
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
        if (!std::exchange(toRun.bDone, true))
            toRun.code();
        return 0;
    }
    const std::string& name = Trace(std::to_string(uiMessage));
    return onMessage ? onMessage(name, uiMessage, pData) : 0;
}
