/*
 * Turns lines of timed controller input into functions and runs them on a pad's state when their
 * frames come. Parse cuts the comment off a line and gives the rest to ParseLine, which reads
 * frame and pad and leaves the action to ParseChange; the tables here map its words to bits,
 * members and enum values. The resulting function waits in its pad's multimap under its frame
 * until Play runs and erases it. Values are checked while parsing, so Play has no errors to
 * report.
 */
#include "Platform/Pad/PadScript.h"

#include "Platform/Assert.h"
#include "Platform/Disc/DVDControl.h"

#include <cmath>
#include <sstream>

namespace {

using Change = std::function<void(PadState&)>;

/// Some names are on both the remote and the Classic Controller.
struct Button {
    // 0 marks a button the device does not have. ParseButton relies on it to choose between the
    // two masks.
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

// Matches the exact spelling and gives null for an unknown name. The pointer leads into a
// constexpr table that lasts as long as the program, so functions stored for later frames may keep
// it.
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

/// "a, b or c": the names of a table, for the answer to a wrong one.
template <class T, size_t N>
std::string Names(const Named<T> (&table)[N])
{
    std::string names;
    for (size_t i = 0; i < N; ++i)
        names.append(i == 0 ? "" : i + 1 == N ? " or " : ", ").append(table[i].first);
    return names;
}

/// What a word of the line should have been, and what it was.
std::string Instead(const std::string& wanted, const std::string& word)
{
    return wanted + ", not " + (word.empty() ? "nothing" : "\"" + word + "\"");
}

Change ParseButton(std::istream& words, const std::string& action, std::string& why)
{
    const std::string name = ReadWord(words);
    const Button* pButton = Find(kButtons, name);
    if (!pButton) {
        why = Instead(action + " takes a button: " + Names(kButtons), name);
        return {};
    }
    const bool bHeld = action == "press";
    return [=](PadState& state) {
        // Decided when the change is played, since an earlier line may have changed the device by
        // then. With a Classic Controller "a" sets its own bit, while "1" has none there and goes
        // to the remote's buttons. "x" without a Classic Controller yields mask 0 and changes
        // nothing.
        const bool bClassic = state.eDevice == kWPADDevice_Classic && pButton->uiClassic;
        u32& uiHeld = bClassic ? state.uiClassicButtons : state.uiButtons;
        const u32 uiBit = bClassic ? pButton->uiClassic : pButton->uiRemote;
        uiHeld = bHeld ? uiHeld | uiBit : uiHeld & ~uiBit;
    };
}

Change ParseAxes(std::istream& words, const std::string& action, KPADVec2 PadState::*pAxes,
                 std::string& why)
{
    KPADVec2 v = {};
    // The comparisons are negated as a whole so that a NaN, which fails both, is refused too.
    if (!(words >> v.x >> v.y) || !(std::abs(v.x) <= 1.0f) || !(std::abs(v.y) <= 1.0f)) {
        why = action + " takes two numbers from -1 to 1";
        return {};
    }
    return [=](PadState& state) {
        state.*pAxes = v;
        // Giving a pointer position also starts pointing; the other axes leave the flag as it was.
        state.bPointing |= pAxes == &PadState::pointer;
    };
}

/// Empty if the action or its values are wrong, and then why says what is wrong.
Change ParseChange(std::istream& words, std::string& why)
{
    const std::string action = ReadWord(words);
    if (action.empty()) {
        why = "an action must follow the pad";
        return {};
    }
    if (action == "press" || action == "release")
        return ParseButton(words, action, why);
    if (const auto* ppAxes = Find(kAxisPairs, action))
        return ParseAxes(words, action, *ppAxes, why);
    if (action == "point-away")
        return [](PadState& state) { state.bPointing = false; };
    if (action == "acceleration") {
        if (KPADVec3 v = {}; words >> v.x >> v.y >> v.z)
            return [=](PadState& state) { state.acc = v; };
        why = "acceleration takes three numbers, in g";
        return {};
    }
    if (action == "disc") {
        const std::string condition = ReadWord(words);
        // The disc belongs to no pad: the change ignores the state it is given, and the pad in the
        // line only decides which call of Play sets it off.
        if (const DVDStatus_e* peCondition = Find(kDiscConditions, condition))
            return [=](PadState&) { DVDSetCondition(*peCondition); };
        why = Instead("disc takes " + Names(kDiscConditions), condition);
        return {};
    }
    if (action == "device") {
        const std::string device = ReadWord(words);
        // Everything but the device goes back to its default, so buttons held before are let go.
        // Within one frame, a press must stand below the device line to last.
        if (const WPADDevice_e* peDevice = Find(kDevices, device))
            return [=](PadState& state) { state = {.eDevice = *peDevice}; };
        why = Instead("device takes " + Names(kDevices), device);
        return {};
    }
    why = "unknown action \"" + action + "\"";
    return {};
}

} // namespace

std::string PadScript::Parse(std::istream& text)
{
    std::string line;
    for (u32 uiLine = 1; std::getline(text, line); ++uiLine) {
        const std::string code = line.substr(0, line.find('#'));
        std::istringstream words(code);
        // Skipping white space reaches the end only if the line is blank or held just a comment.
        // Its number is still counted.
        if ((words >> std::ws).eof())
            continue;
        if (const std::string problem = ParseLine(words); !problem.empty()) {
            const size_t uiFirst = code.find_first_not_of(" \t");
            const size_t uiEnd = code.find_last_not_of(" \t\r") + 1;
            return "line " + std::to_string(uiLine) + " (\"" +
                   code.substr(uiFirst, uiEnd - uiFirst) + "\"): " + problem;
        }
    }
    // getline also stops on a stream that failed or was never opened, and that one is not at its
    // end.
    return text.eof() ? "" : "it cannot be read";
}

std::string PadScript::ParseLine(std::istream& words)
{
    s32 iFrame = 0;
    // Read as signed, because extracting "-1" into an unsigned number would succeed and wrap to a
    // huge frame.
    if (!(words >> iFrame) || iFrame < 0)
        return "a frame number must come first";
    u32 uiChannel = 0;
    if (!(words >> uiChannel) || uiChannel >= kWPADChannelCount)
        return "a pad from 0 to 3 must follow the frame";
    std::string why;
    Change change = ParseChange(words, why);
    if (!change)
        return why;
    if (const std::string more = ReadWord(words); !more.empty())
        return "\"" + more + "\" follows the action's values, which are complete without it";
    // Equal keys keep their order of insertion, so changes for one frame are made in the order of
    // the text, while the frames themselves may come in any order.
    mChanges[uiChannel].emplace(iFrame, std::move(change));
    return {};
}

void PadScript::Play(u32 uiFrame, u32 uiChannel, PadState& state)
{
    BUAssert(uiChannel < kWPADChannelCount);
    auto& changes = mChanges[uiChannel];
    // Frames that were skipped are caught up with: after frame 10, a call for 13 makes the changes
    // of 11, 12 and 13. Erasing a change once it is made keeps it from being made again.
    for (auto it = changes.begin(); it != changes.end() && it->first <= uiFrame;) {
        it->second(state);
        it = changes.erase(it);
    }
}
