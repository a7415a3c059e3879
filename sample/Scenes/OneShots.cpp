/*
 * Builds one bank image in which all the sounds share a single falloff curve, then adds the bank
 * and, after it, each clip's samples as PCM media. The CRC of a sound's name is its node's media
 * ID, and the CRC of "Play" plus the name is its event's ID, so names must differ within a bank.
 */
#include "Scenes/OneShots.h"

#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWSoundBank.h"
#include "DiscWriter/DWSoundResources.h"

void AddOneShotSounds(DWPackage& package, const std::string& bank,
                      const std::vector<OneShot>& sounds, float fNear, float fFar)
{
    const u32 uiFalloff = DWNameCRC(bank + "Falloff");
    const u32 uiReach = DWNameCRC(bank + "Reach");
    DWSoundBank image{.uiID = DWNameCRC(bank)};
    // Linear between the two points: with 3 and 30 metres, a sound 16.5 metres away is 12 dB down.
    image.curves = {{uiFalloff,
                     {{fNear, 0.0f, AkCurveInterpolation_Linear},
                      {fFar, -24.0f, AkCurveInterpolation_Linear}}}};
    image.attenuations = {{uiReach, uiFalloff, 0, fFar}};
    std::vector<DWBankEvent> events;
    for (u32 i = 0; i < sounds.size(); ++i) {
        // Nodes count from 1, and the sound's event targets that same number.
        const u32 uiNode = i + 1;
        const std::string event = "Play" + sounds[i].name;
        image.nodes.push_back({.uiID = uiNode,
                               .bPositional = true,
                               .uiAttenuationID = uiReach,
                               .uiMediaID = DWNameCRC(sounds[i].name)});
        image.events.push_back({DWNameCRC(event), {{.eType = kSKAction_Play, .uiTarget = uiNode}}});
        events.push_back({.name = event,
                          .uiFlags = kRZAudioEvent_3D,
                          .fMaxDistance = fFar,
                          .samples = {sounds[i].name}});
    }
    package.Add(DWSoundBankResource(bank, events, DWWriteSoundBank(image)));
    for (const OneShot& sound : sounds)
        package.Add(DWSoundMediaResource(sound.name, DWWriteSoundPCM(sound.clip), {.bank = bank}));
}
