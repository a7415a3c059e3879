/*
 * Keeps the list of logic classes that the engine searches by name, and the few states that the
 * sample's objects share. Static LogicClass objects link themselves into the list as they are
 * constructed; GLStartModule then hands out the search. The rest are plain file-level variables
 * behind setters and getters, with no locking, so what one object sets, the others read from then
 * on.
 */
#include "Logic/LogicClass.h"

#include "API/APIGameObj.h"
#include "API/APIInput.h"
#include "API/APILogic.h"
#include "API/APIPackage.h"
#include "BaseUtils/BUCRC.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>

// Each entry goes in at the head, so of two classes with one name the later registered is found.
// spFirst is null before any constructor runs, so the files may register in any order.
LogicClass::LogicClass(const char* pszName, GLConstructorFn pfnConstruct)
    : mpszName(pszName), mpfnConstruct(pfnConstruct), mpNext(spFirst)
{
    spFirst = this;
}

namespace {

bool sbTelling = true;

} // namespace

void Tell(const char* pszFormat, ...)
{
    if (!sbTelling)
        return;
    va_list arguments;
    va_start(arguments, pszFormat);
    std::vprintf(pszFormat, arguments);
    va_end(arguments);
    std::fflush(stdout);
}

void Say(const char* pszLine)
{
    Tell("%s\n", pszLine);
}

void SetTelling(bool bTelling)
{
    sbTelling = bTelling;
}

void TellHud(SampleMessages_e eMessage)
{
    // Looked up for each message, so no handle is kept from one scene to the next.
    const GameObjHandle hHud = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, "Hud"_crc);
    if (hHud != kGameObjHandleInvalid)
        gpAPILogic->SendMessage(hHud, nullptr, eMessage, nullptr);
}

namespace {

bool sbHomeMenuOpen = false;
bool sbGardenSceneSeen = false;
u32 suiGlobalPause = 0;
std::array<GameObjHandle, 4> sHeldSounds{};
u32 suiHeldSounds = 0;

} // namespace

void SetSoundsHeld(GameObjHandle hOwner, bool bHeld)
{
    const auto held = std::span(sHeldSounds).first(suiHeldSounds);
    const auto pFound = std::ranges::find(held, hOwner);
    // A second hold by the same owner adds nothing, so one release ends it.
    if (bHeld && pFound == held.end() && suiHeldSounds < sHeldSounds.size())
        sHeldSounds[suiHeldSounds++] = hOwner;
    else if (!bHeld && pFound != held.end())
        sHeldSounds[pFound - held.begin()] = sHeldSounds[--suiHeldSounds];
}

std::span<const GameObjHandle> SoundsHeld()
{
    // A view of the array itself, not a copy: a call to SetSoundsHeld while someone walks it
    // changes what they see.
    return std::span(sHeldSounds).first(suiHeldSounds);
}

const float* GamePad(bool bLastFrame)
{
    static constexpr std::array<float, kPadInput_Count> kAtRest{};
    if (sbHomeMenuOpen)
        return kAtRest.data();
    return bLastFrame ? gpAPIInput->GetLastPadInput(0) : gpAPIInput->GetPadInput(0);
}

void SetHomeMenuOpen(bool bOpen)
{
    sbHomeMenuOpen = bOpen;
}

bool IsHomeMenuOpen()
{
    return sbHomeMenuOpen;
}

void SetGlobalPause(GlobalPauseBits_e eBit, bool bSet)
{
    // With 0x100 and 0x200 both set the mask is 0x300; clearing 0x100 leaves 0x200, so the pause
    // holds until the last reason goes.
    suiGlobalPause = bSet ? suiGlobalPause | eBit : suiGlobalPause & ~eBit;
    gpAPIPackage->GlobalPause(suiGlobalPause);
}

bool GardenSceneSeen()
{
    return sbGardenSceneSeen;
}

void SetGardenSceneSeen(bool bSeen)
{
    sbGardenSceneSeen = bSeen;
}

GLConstructorFn LogicClass::Find(const char* pszName)
{
    // The match is exact, case included; an unknown name gives null.
    for (const LogicClass* pClass = spFirst; pClass; pClass = pClass->mpNext) {
        if (std::strcmp(pClass->mpszName, pszName) == 0)
            return pClass->mpfnConstruct;
    }
    return nullptr;
}

GLGetLogicFn GLStartModule(u32* puiAPIMajor, u32* puiAPIMinor, const void*)
{
    *puiAPIMajor = 1;
    *puiAPIMinor = 0;
    return LogicClass::Find;
}
