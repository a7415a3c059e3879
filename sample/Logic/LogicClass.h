#pragma once

#include "API/APIGameObjTypes.h"
#include "API/BaseObject.h"
#include "API/LogicModule.h"
#include "BaseUtils/BUByteReader.h"
#include "BaseUtils/Math/BUVector3.h"

#include <span>

/// Makes a class known to the engine by its name. A class is one source file that ends with
///
///     LOGIC_CLASS(Door);
///
/// and has a constructor that takes its arguments, a `const BaseArgs*`.
#define LOGIC_CLASS(Class)                                                                         \
    static const LogicClass s##Class(                                                              \
        #Class, [](const BaseArgs* pArgs) -> BaseObject* { return new Class(pArgs); })

/// Tells what an object does, as printf would, on standard output, written out at once. The
/// courtyard's objects always do; those of the other scenes only with "-Trace", so that what
/// they print does not bury what the player is to read.
[[gnu::format(printf, 1, 2)]] void Tell(const char* pszFormat, ...);
/// One line of it.
void Say(const char* pszLine);
/// Whether Tell writes anything: yes until the director, knowing the scene, says otherwise.
void SetTelling(bool bTelling);

/// What the sample's objects tell the HUD and each other, in the range of messages that the engine
/// leaves to logics. No payload unless said. A cutscene has the screen from its begin to its end,
/// however it ends.
enum SampleMessages_e : u32 {
    kSampleMessage_CrateDown = 0x10000,
    kSampleMessage_GameSaved,
    kSampleMessage_GameLoaded,
    kSampleMessage_CutsceneBegins,
    kSampleMessage_CutsceneEnds,
    kSampleMessage_BallOnMat,  ///< The ball has rolled onto a mat.
    kSampleMessage_BallOffMat, ///< And off it again.
    kSampleMessage_BallPicked, ///< The materials board's pick; its data, a u32, the ball from 0.
    kSampleMessage_BallPinned, ///< The board pins the ball of its data, a u32, or unpins it.
    kSampleMessage_BoardFolded,
    kSampleMessage_BoardUnfolded,
    kSampleMessage_SeatEmpty,       ///< A carousel's seat has been empty a while.
    kSampleMessage_LanguageChanged, ///< Texts made with numbers must be made again.
    kSampleMessage_GameNotSaved,    ///< A save was refused or failed.
};

/// Sends the message to the HUD's object, when the scene has one.
void TellHud(SampleMessages_e eMessage);

/// Pad 0 as the game reads it, this frame's or last frame's: at rest while the HOME menu is open,
/// since the presses then are the menu's.
[[nodiscard]] const float* GamePad(bool bLastFrame = false);

/// Told by the object that hears the HOME menu open and close.
void SetHomeMenuOpen(bool bOpen);
/// Whether the HOME menu is open: the game then stands still under it.
[[nodiscard]] bool IsHomeMenuOpen();

/// Objects whose sounds the game itself holds paused, whatever the HOME menu does: closing, it lets
/// every other sound go on. A few at a time; one more than that is not kept.
void SetSoundsHeld(GameObjHandle hOwner, bool bHeld);
[[nodiscard]] std::span<const GameObjHandle> SoundsHeld();

/// The bits of the pause of every package that the sample's objects set, each for its own reason;
/// an object pauses while any is set.
enum GlobalPauseBits_e : u32 {
    kGlobalPause_Still = 0x100,    ///< 1 on the remote stills the materials scene.
    kGlobalPause_HomeMenu = 0x200, ///< The HOME menu is open.
};
/// Sets or clears one bit, keeping the others.
void SetGlobalPause(GlobalPauseBits_e eBit, bool bSet);

/// Whether the garden's cutscene has played in this game. A saved game keeps it, so that one saved
/// before the first visit to the garden plays the cutscene again once it is loaded.
[[nodiscard]] bool GardenSceneSeen();
void SetGardenSceneSeen(bool bSeen);

/// The game's own inputs, which the game's input object works out from pad 0 each frame: 1 for
/// pressed, 0 at rest, and at rest while the HOME menu is open.
enum LogicalInputs_e : u32 {
    kLogicalInput_Still, ///< 1 on the remote: stills the scene and lets it go on.
    kLogicalInput_Count
};

/// This frame's or last frame's, kLogicalInput_Count of them; at rest until the input object has
/// begun.
[[nodiscard]] const float* LogicalInputs(bool bLastFrame = false);

/// Reads a point or a direction from arguments: x, then y, then z.
[[nodiscard]] inline BUVector3 ReadVector3(BUByteReader& in)
{
    const float fX = in.F32();
    const float fY = in.F32();
    return {fX, fY, in.F32()};
}

/// An entry of the module's list of classes.
class LogicClass {
public:
    LogicClass(const char* pszName, GLConstructorFn pfnConstruct);

    [[nodiscard]] static GLConstructorFn Find(const char* pszName);

private:
    static inline const LogicClass* spFirst = nullptr;

    const char* mpszName;
    GLConstructorFn mpfnConstruct;
    const LogicClass* mpNext;
};
