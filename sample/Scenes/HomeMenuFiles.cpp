/*
 * Packs the HOME Menu's settings, texts and sounds as named binary resources, and adds the object
 * whose logic is "HomeButton". The texts are stored byte for byte as written here, while the
 * sounds are synthesised and wrapped in a sound bank. Whoever loads a file has to ask for it by
 * the exact name used here.
 */
#include "Scenes/HomeMenuFiles.h"

#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWPackage.h"
#include "DiscWriter/DWSoundBank.h"
#include "DiscWriter/DWSoundMedia.h"
#include "Platform/HomeMenu/HBM.h"

#include <cmath>
#include <numbers>
#include <span>
#include <string_view>

namespace {

constexpr std::string_view kConfig = "volume=1\nrumble=1\n";
// Unlike the other texts, these lines part key and text with a comma, and a line may be a remark
// that starts with #.
constexpr std::string_view kMessages = "# Texts that a layout may leave out.\n"
                                       "battery,Battery\n";

// The three languages hold the same nine keys in the same order; a key added to one belongs in the
// others too.
constexpr std::string_view kEnglish = "title=HOME Menu\nclose=Close\nmenu=Return to menu\n"
                                      "reset=Reset\nvolume=Volume\nrumble=Rumble\non=On\n"
                                      "off=Off\nbattery=Battery\n";
constexpr std::string_view kFrench = "title=Menu HOME\nclose=Fermer\nmenu=Retour au menu\n"
                                     "reset=Réinitialiser\nvolume=Volume\nrumble=Vibrations\n"
                                     "on=Oui\noff=Non\nbattery=Batterie\n";
constexpr std::string_view kGerman = "title=HOME-Menü\nclose=Schließen\nmenu=Zum Menü\n"
                                     "reset=Neustart\nvolume=Lautstärke\nrumble=Vibration\n"
                                     "on=An\noff=Aus\nbattery=Batterie\n";

// A view and not a copy, so the text has to outlive it; the constants above do. The length leaves
// out the closing zero.
std::span<const u8> Bytes(std::string_view text)
{
    return {reinterpret_cast<const u8*>(text.data()), text.size()};
}

/// A short tone that falls away: the menu's clicks and chimes.
std::vector<u8> Tone(float fHertz, float fSeconds)
{
    DWSoundClip clip;
    const auto uiFrames = static_cast<u32>(fSeconds * float(clip.uiSampleRate));
    for (u32 i = 0; i < uiFrames; ++i) {
        const float fT = float(i) / float(clip.uiSampleRate);
        // Falls in a straight line from 1 to almost 0 and is squared below, so halfway through the
        // tone is at a quarter of its strength. Ending near silence avoids a click.
        const float fEnvelope = 1.0f - float(i) / float(uiFrames);
        clip.samples.push_back(0.3f * fEnvelope * fEnvelope *
                               std::sin(2.0f * std::numbers::pi_v<float> * fHertz * fT));
    }
    return DWWriteSoundPCM(clip);
}

// Builds one chain for each tone: the event plays a node, which plays a medium over the one bus.
std::vector<u8> Sounds()
{
    constexpr u32 kBus = 1;
    constexpr struct {
        HBMSound_e eEvent;
        float fHertz, fSeconds;
    } kTones[] = {{kHBMSound_Focus, 1760.0f, 0.04f},
                  {kHBMSound_Select, 880.0f, 0.12f},
                  {kHBMSound_Cancel, 440.0f, 0.12f},
                  {kHBMSound_Setting, 1320.0f, 0.06f}};
    DWSoundBank bank{.uiID = 0x484D4531}; // "HME1"
    bank.buses.push_back({.uiID = kBus});
    for (const auto& tone : kTones) {
        // Medium and node share this number, while the event keeps the menu's own value, so that
        // the menu's enum can name the event directly. The offset of 100 keeps the two ranges
        // apart as long as the enum's values stay below it.
        const u32 uiID = 100 + tone.eEvent;
        bank.media.push_back({.uiID = uiID, .bytes = Tone(tone.fHertz, tone.fSeconds)});
        bank.nodes.push_back({.uiID = uiID, .uiBusID = kBus, .uiMediaID = uiID});
        bank.events.push_back(
            {.uiID = tone.eEvent, .actions = {{.eType = kSKAction_Play, .uiTarget = uiID}}});
    }
    return DWWriteSoundBank(bank);
}

} // namespace

void AddHomeMenuFiles(DWPackage& package)
{
    package.Add(DWBinaryData("HomeConfig", Bytes(kConfig)));
    package.Add(DWBinaryData("HomeMessages", Bytes(kMessages)));
    package.Add(DWBinaryData("HomeLayoutEnglish", Bytes(kEnglish)));
    package.Add(DWBinaryData("HomeLayoutFrench", Bytes(kFrench)));
    package.Add(DWBinaryData("HomeLayoutGerman", Bytes(kGerman)));
    package.Add(DWBinaryData("HomeSounds", Sounds()));
    package.Add(DWLogicCode("HomeButton"));
    package.Add(DWGameObj{.name = "HomeButton", .logics = {{"HomeButton"}}}.Resource());
}
