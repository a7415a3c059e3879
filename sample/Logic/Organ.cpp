#include "API/APIDebug.h"
#include "API/APIGameObj.h"
#include "API/APIMessages.h"
#include "API/APIParamBlock.h"
#include "API/APIScript.h"
#include "BaseUtils/BUCRC.h"
#include "BaseUtils/Math/BUMath.h"
#include "Logic/LogicClass.h"
#include "Logic/SampleSound.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

namespace {

/// The tune, as the organ's script: its set-up returns the function that gives the pace for a
/// moment of the tune, which it takes from the bars' table, and it tells the organ as each bar
/// begins. Only the base library is there: no `math`.
constexpr std::string_view kTune = R"(
local paces, chimes, bar = {}, {}, organ.bar
for i, pace in ipairs(pace) do paces[i] = pace end
for i, bell in ipairs(bells) do chimes[i] = bell end
verses = organ.verses
beat = bar / organ.beats
local played = 0
return function()
    local t, riders, seated = OrganClock()
    local n = (t - t % bar) / bar
    local i = n % #paces + 1
    local pace = paces[i] * (organ.order[1] + OrganSeats()) / (organ.order[1] + riders)
    if riders > 0 and n >= played and seated then
        played = n + 1
        local first = OrganRider(1)
        OrganSay("bar", n + 1, pace, first ~= nil and first.lift > 0, chimes[i])
    end
    return pace
end
)";

constexpr std::string_view kPlay = "return tune()";

/// A script with the room that its code takes once it is compiled.
struct RoomyScript {
    static constexpr u32 kRoom = 2048;

    Script header{};
    char bytes[kRoom] = {};

    void Set(std::string_view source)
    {
        header = {.uiType = kScriptType_Source,
                  .uiDataSize = static_cast<u32>(source.size()),
                  .uiBufferSize = kRoom};
        std::memcpy(bytes, source.data(), std::min<size_t>(source.size(), kRoom));
    }
};

/// One bar of the tune: how fast the carousel goes, how many notes and which bell.
struct Bar {
    float fPace;
    s32 iNotes;
    u32 uiBell;
};

constexpr Bar kBars[] = {{1.0f, 4, 1}, {1.5f, 8, 2}, {0.6f, 2, 1}, {1.2f, 6, 3}};
constexpr float kBarSeconds = 1.5f;
constexpr u32 kBeats = 3;
constexpr u32 kPipes = 3; ///< A bar's bell names the pipe its first note sounds on.

class Organ;
Organ* spPlaying = nullptr; ///< The organ whose script runs; one at a time.

/// A barrel organ beside the carousel, whose Lua script sets the carousel's pace bar by bar: it
/// scales the carousel's time, and so its turning, by the bar's pace, quicker while a rider is
/// missing. It keeps its own time, whatever the engine's or its package's time scale. Each bar
/// that it tells of sounds: its notes, evenly through the bar, climb the three pipes from the
/// bar's bell. Its
/// arguments "Organ": the carousel's name CRC. With "-OrganTrace" it also shows where the tune
/// stands, its functions and their locals, as the first bar begins.
class Organ final : public BaseObject {
public:
    explicit Organ(const BaseArgs* pArgs) : BaseObject(1)
    {
        muiCarousel = ReadParams(pArgs, "Organ"_crc).U32();
        SetStateFn(0, StateFn(&Organ::Play), StateFn(&Organ::Wind));
        SetNextState(0);
    }

    ~Organ() override
    {
        if (spPlaying == this)
            spPlaying = nullptr;
        if (mpEnv)
            gpAPIScript->DestroyScriptEnvironment(mpEnv);
    }

private:
    void Wind(u32)
    {
        mhCarousel = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_3dObj, muiCarousel);
        gpAPIGameObj->SetScaleWithEngine(kGameObjHandleCurrent, nullptr, false);
        gpAPIGameObj->SetScaleWithPackage(kGameObjHandleCurrent, nullptr, false);
        FaceCarousel();
        gpAPIDebug->GetCmdLineBoolOption("OrganTrace", &mbTrace);
        mpEnv = gpAPIScript->CreateScriptEnvironment(kScriptLibraryFlag_None);
        if (!mpEnv)
            return;
        static constexpr ScriptFunction kFunctions[] = {
            {"Clock", Clock}, {"Seats", Seats}, {"Rider", Rider}, {"Say", Say}};
        gpAPIScript->DefineScriptAPI(mpEnv, "Organ", kFunctions, std::size(kFunctions));

        // The bars' columns, each a table of its own, taken from the rows with a stride.
        constexpr u32 uiBars = std::size(kBars);
        gpAPIScript->GlobalsSetFloatTable(mpEnv, &kBars[0].fPace, uiBars, sizeof(Bar), "pace");
        gpAPIScript->GlobalsSetInt32Table(mpEnv, &kBars[0].iNotes, uiBars, sizeof(Bar), "notes");
        gpAPIScript->GlobalsSetUInt32Table(mpEnv, &kBars[0].uiBell, uiBars, sizeof(Bar), "bells");
        ScriptTableElement organ[] = {
            {"bar", kScriptTableElementType_Float, {}},
            {"beats", kScriptTableElementType_UInt32, {}},
            {"verses", kScriptTableElementType_Int32, {}},
            {"loud", kScriptTableElementType_Bool, {}},
            {"order", kScriptTableElementType_SubArray, {}},
            {nullptr, kScriptTableElementType_Int32, {}},
        };
        organ[0].f = kBarSeconds;
        organ[1].u32 = kBeats;
        organ[2].i32 = 2;
        organ[3].b = true;
        organ[4].i32 = 1;
        organ[5].i32 = 2; // Two riders' worth of weight that the pace sets off against.
        gpAPIScript->GlobalsSetTable(mpEnv, organ, std::size(organ), "organ");

        RoomyScript tune;
        tune.Set(kTune);
        const u32 uiResult = gpAPIScript->GlobalsCreateFunction(mpEnv, "tune", &tune.header);
        // The set-up has copied what it needs of the columns.
        gpAPIScript->GlobalsDelete(mpEnv, "pace");
        gpAPIScript->GlobalsDelete(mpEnv, "notes");
        gpAPIScript->GlobalsDelete(mpEnv, "bells");
        mPlay.Set(kPlay);
        Tell("The organ's tune is wound: %s, %d verses in bars of %d beats of %.2f s; it "
             "keeps its own time (engine: %s, package: %s).\n",
             uiResult == 0 ? "ready" : "broken",
             gpAPIScript->GlobalsGetInteger(mpEnv, "verses", nullptr),
             gpAPIScript->GlobalsGetInteger(mpEnv, "organ", "beats"),
             gpAPIScript->GlobalsGetFloat(mpEnv, "beat", nullptr),
             gpAPIGameObj->GetScaleWithEngine(kGameObjHandleCurrent, nullptr) ? "follows"
                                                                              : "ignores",
             gpAPIGameObj->GetScaleWithPackage(kGameObjHandleCurrent, nullptr) ? "follows"
                                                                               : "ignores");
        if (uiResult != 0) {
            gpAPIScript->DestroyScriptEnvironment(mpEnv);
            mpEnv = nullptr;
        }
    }

    /// Turns on the spot so that its front looks at the carousel.
    void FaceCarousel()
    {
        BUVector3 vOrgan{}, vCarousel{};
        gpAPIGameObj->GetWorldOriPos(kGameObjHandleCurrent, nullptr, nullptr, &vOrgan);
        gpAPIGameObj->GetWorldOriPos(mhCarousel, nullptr, nullptr, &vCarousel);
        BUVector3 vAt = vCarousel - vOrgan;
        vAt.y = 0.0f;
        if (Dot(vAt, vAt) < 1e-6f)
            return;
        vAt = Normalized(vAt);
        const BUMatrix3 facing = {Cross(kvAxisY, vAt), kvAxisY, vAt};
        gpAPIGameObj->SetWorldOriPos(kGameObjHandleCurrent, nullptr, &facing, nullptr, false, true);
    }

    void Play(float fDeltaT)
    {
        if (!mpEnv || !gpAPIGameObj->IsValidGameObjHandle(mhCarousel))
            return;
        mfTime += fDeltaT;
        Organ* pOuter = std::exchange(spPlaying, this);
        ScriptReturnValue pace{};
        const u32 uiResults = gpAPIScript->RunScript(mpEnv, &mPlay.header, &pace, 1, "organ");
        spPlaying = pOuter;
        if (uiResults == 1 && pace.f > 0.0f)
            gpAPIGameObj->SetTimeScale(mhCarousel, nullptr, pace.f);
        PlayNotes();
    }

    /// Sounds the notes of the bar under way that are due by now.
    void PlayNotes()
    {
        if (!mpBar)
            return;
        const float fSpacing = kBarSeconds / static_cast<float>(mpBar->iNotes);
        while (muiNotesPlayed < static_cast<u32>(mpBar->iNotes) &&
               mfTime - mfBarBegan >= static_cast<float>(muiNotesPlayed) * fSpacing) {
            const u32 uiPipe = (mpBar->uiBell - 1 + muiNotesPlayed) % kPipes;
            mPipes[uiPipe].PlayHere();
            ++muiNotesPlayed;
        }
    }

    /// The bar that the tune has just told of begins to sound.
    void BeginBar(u32 uiBar)
    {
        mpBar = &kBars[(uiBar - 1) % std::size(kBars)];
        mfBarBegan = mfTime;
        muiNotesPlayed = 0;
    }

    /// The riders on the carousel now, and the handle of the one in the given place from 1.
    u32 Riders(u32 uiWanted, GameObjHandle* phFound) const
    {
        u32 uiCount = 0;
        for (GameObjHandle h = gpAPIGameObj->GetChild(mhCarousel, nullptr);
             h != kGameObjHandleInvalid; h = gpAPIGameObj->GetSibling(h, nullptr)) {
            if (gpAPIGameObj->GetType(h, nullptr) != kGameObjectType_3dObj)
                continue;
            if (++uiCount == uiWanted && phFound)
                *phFound = h;
        }
        return uiCount;
    }

    /// OrganClock(): the seconds played, the riders seated, and whether the carousel runs.
    static int Clock(lua_State* pLua)
    {
        if (!spPlaying)
            return 0;
        gpAPIScript->ParamsPushFloat(pLua, spPlaying->mfTime);
        gpAPIScript->ParamsPushInt32(pLua, static_cast<s32>(spPlaying->Riders(0, nullptr)));
        gpAPIScript->ParamsPushBool(pLua, gpAPIGameObj->IsActive(spPlaying->mhCarousel, nullptr));
        return 3;
    }

    /// OrganSeats(): the seats that the carousel has, as many as it had riders at first.
    static int Seats(lua_State* pLua)
    {
        if (!spPlaying)
            return 0;
        if (spPlaying->muiSeats == 0)
            spPlaying->muiSeats = spPlaying->Riders(0, nullptr);
        gpAPIScript->ParamsPushUInt32(pLua, spPlaying->muiSeats);
        return 1;
    }

    /// OrganRider(i): a table of the i-th rider's half of the ring and lift, or nil.
    static int Rider(lua_State* pLua)
    {
        GameObjHandle hRider = kGameObjHandleInvalid;
        const s32 iWanted = gpAPIScript->ParamsGetInt32(pLua, 0);
        if (!spPlaying || iWanted < 1 ||
            spPlaying->Riders(static_cast<u32>(iWanted), &hRider) < static_cast<u32>(iWanted)) {
            gpAPIScript->ParamsPushNil(pLua);
            return 1;
        }
        float fLift = 0.0f;
        const u32 uiLift = gpAPIGameObj->FindVariableByCRC(hRider, nullptr, "Lift"_crc);
        if (const void* pLift = gpAPIGameObj->GetVariableValue(hRider, nullptr, uiLift))
            std::memcpy(&fLift, pLift, sizeof(fLift));
        ScriptTableElement rider[] = {{"half", kScriptTableElementType_UInt32, {}},
                                      {"lift", kScriptTableElementType_Float, {}},
                                      {"resting", kScriptTableElementType_Bool, {}}};
        rider[0].u32 = gpAPIGameObj->GetGroupId(hRider, nullptr);
        rider[1].f = fLift;
        rider[2].b = gpAPIGameObj->IsPaused(hRider, nullptr);
        gpAPIScript->ParamsPushTable(pLua, rider, std::size(rider));
        return 1;
    }

    /// OrganSay(what, bar, pace, lively, bell): tells the player of a new bar.
    static int Say(lua_State* pLua)
    {
        if (gpAPIScript->GetStackSize(pLua) != 5)
            return 0;
        const char* pszWhat = gpAPIScript->ParamsGetString(pLua, 4);
        const u32 uiBar = gpAPIScript->ParamsGetUInt32(pLua, 3);
        const float fPace = gpAPIScript->ParamsGetFloat(pLua, 2);
        const bool bLively = gpAPIScript->ParamsGetBool(pLua, 1);
        const s32 iBell = gpAPIScript->ParamsGetInt32(pLua, 0);
        if (spPlaying && std::exchange(spPlaying->mbTrace, false)) {
            std::puts("The organ's tune, as the first bar begins:");
            gpAPIScript->GetStackTrace(pLua, PrintTrace);
        }
        Tell("The organ plays %s %u at %.2f times the carousel's pace, bell %d%s.\n", pszWhat,
             uiBar, fPace, iBell, bLively ? ", the riders bobbing" : "");
        if (spPlaying && uiBar > 0)
            spPlaying->BeginBar(uiBar);
        return 0;
    }

    static void PrintTrace(const char* pszTrace)
    {
        std::fputs(pszTrace, stdout);
        std::fflush(stdout);
    }

    u32 muiCarousel = 0, muiSeats = 0;
    GameObjHandle mhCarousel = kGameObjHandleInvalid;
    void* mpEnv = nullptr;
    RoomyScript mPlay;
    float mfTime = 0.0f;
    std::array<SampleSound, kPipes> mPipes = {SampleSound("PlayOrganPipe1"_crc),
                                              SampleSound("PlayOrganPipe2"_crc),
                                              SampleSound("PlayOrganPipe3"_crc)};
    const Bar* mpBar = nullptr; ///< The bar that sounds, until a new one begins.
    float mfBarBegan = 0.0f;    ///< Seconds of the organ's own time.
    u32 muiNotesPlayed = 0;
    bool mbTrace = false; ///< The tune's stack is still to be shown.
};

} // namespace

LOGIC_CLASS(Organ);
