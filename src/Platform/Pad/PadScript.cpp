#include "Platform/Pad/PadScript.h"

#include "Platform/Assert.h"
#include "Platform/Disc/DVDControl.h"

#include <cmath>
#include <sstream>

namespace {

using Change = std::function<void(PadState&)>;

/// Some names are on both the remote and the Classic Controller.
struct Button {
    u32 uiRemote;
    u32 uiClassic;
};

template <class T>
using Named = std::pair<std::string_view, T>;

constexpr Named<Button> kButtons[] = {
    {"a", {kWPADButton_A, kWPADClassic_A}},
    {"b", {kWPADButton_B, kWPADClassic_B}},
    {"plus", {kWPADButton_Plus, kWPADClassic_Plus}},
    {"minus", {kWPADButton_Minus, kWPADClassic_Minus}},
    {"home", {kWPADButton_Home, kWPADClassic_Home}},
    {"left", {kWPADButton_Left, kWPADClassic_Left}},
    {"right", {kWPADButton_Right, kWPADClassic_Right}},
    {"up", {kWPADButton_Up, kWPADClassic_Up}},
    {"down", {kWPADButton_Down, kWPADClassic_Down}},
    {"1", {kWPADButton_1, 0}},
    {"2", {kWPADButton_2, 0}},
    {"c", {kWPADButton_C, 0}},
    {"z", {kWPADButton_Z, 0}},
    {"x", {0, kWPADClassic_X}},
    {"y", {0, kWPADClassic_Y}},
    {"l", {0, kWPADClassic_L}},
    {"r", {0, kWPADClassic_R}},
    {"zl", {0, kWPADClassic_ZL}},
    {"zr", {0, kWPADClassic_ZR}},
};

constexpr Named<WPADDevice_e> kDevices[] = {{"none", kWPADDevice_None},
                                            {"remote", kWPADDevice_Remote},
                                            {"nunchuk", kWPADDevice_Nunchuk},
                                            {"classic", kWPADDevice_Classic}};

constexpr Named<KPADVec2 PadState::*> kAxisPairs[] = {{"stick", &PadState::stick},
                                                      {"right-stick", &PadState::rightStick},
                                                      {"triggers", &PadState::triggers},
                                                      {"pointer", &PadState::pointer}};

/// What the player, or bad luck, does to the drive.
constexpr Named<DVDStatus_e> kDiscConditions[] = {{"in", kDVDStatus_Ready},
                                                  {"out", kDVDStatus_NoDisc},
                                                  {"wrong", kDVDStatus_WrongDisc},
                                                  {"unreadable", kDVDStatus_Retry},
                                                  {"broken", kDVDStatus_FatalError}};

template <class T, size_t N>
const T* Find(const Named<T> (&table)[N], std::string_view name)
{
    for (const auto& entry : table) {
        if (entry.first == name)
            return &entry.second;
    }
    return nullptr;
}

std::string ReadWord(std::istream& words)
{
    std::string word;
    words >> word;
    return word;
}

Change ParseButton(std::istream& words, bool bHeld)
{
    const Button* pButton = Find(kButtons, ReadWord(words));
    if (!pButton)
        return {};
    return [=](PadState& state) {
        const bool bClassic = state.eDevice == kWPADDevice_Classic && pButton->uiClassic;
        u32& uiHeld = bClassic ? state.uiClassicButtons : state.uiButtons;
        const u32 uiBit = bClassic ? pButton->uiClassic : pButton->uiRemote;
        uiHeld = bHeld ? uiHeld | uiBit : uiHeld & ~uiBit;
    };
}

Change ParseAxes(std::istream& words, KPADVec2 PadState::*pAxes)
{
    KPADVec2 v = {};
    if (!(words >> v.x >> v.y) || std::abs(v.x) > 1.0f || std::abs(v.y) > 1.0f)
        return {};
    return [=](PadState& state) {
        state.*pAxes = v;
        state.bPointing |= pAxes == &PadState::pointer;
    };
}

/// Empty if the action or its values are wrong.
Change ParseChange(std::istream& words)
{
    const std::string action = ReadWord(words);
    if (action == "press" || action == "release")
        return ParseButton(words, action == "press");
    if (const auto* ppAxes = Find(kAxisPairs, action))
        return ParseAxes(words, *ppAxes);
    if (action == "point-away")
        return [](PadState& state) { state.bPointing = false; };
    if (KPADVec3 v = {}; action == "acceleration" && words >> v.x >> v.y >> v.z)
        return [=](PadState& state) { state.acc = v; };
    if (action == "disc") {
        if (const DVDStatus_e* peCondition = Find(kDiscConditions, ReadWord(words)))
            return [=](PadState&) { DVDSetCondition(*peCondition); };
    }
    if (action == "device") {
        if (const WPADDevice_e* peDevice = Find(kDevices, ReadWord(words)))
            return [=](PadState& state) { state = {.eDevice = *peDevice}; };
    }
    return {};
}

} // namespace

std::string PadScript::Parse(std::istream& text)
{
    std::string line;
    for (u32 uiLine = 1; std::getline(text, line); ++uiLine) {
        std::istringstream words(line.substr(0, line.find('#')));
        if ((words >> std::ws).eof())
            continue;
        if (const char* pszProblem = ParseLine(words))
            return "line " + std::to_string(uiLine) + ": " + pszProblem;
    }
    return text.eof() ? "" : "it cannot be read";
}

const char* PadScript::ParseLine(std::istream& words)
{
    s32 iFrame = 0;
    if (!(words >> iFrame) || iFrame < 0)
        return "a frame number must come first";
    u32 uiChannel = 0;
    if (!(words >> uiChannel) || uiChannel >= kWPADChannelCount)
        return "a pad from 0 to 3 must follow the frame";
    Change change = ParseChange(words);
    if (!change || !ReadWord(words).empty())
        return "unknown action, or wrong values for it";
    mChanges[uiChannel].emplace(iFrame, std::move(change));
    return nullptr;
}

void PadScript::Play(u32 uiFrame, u32 uiChannel, PadState& state)
{
    BUAssert(uiChannel < kWPADChannelCount);
    auto& changes = mChanges[uiChannel];
    for (auto it = changes.begin(); it != changes.end() && it->first <= uiFrame;) {
        it->second(state);
        it = changes.erase(it);
    }
}
