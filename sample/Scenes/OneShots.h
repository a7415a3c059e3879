#pragma once

#include "DiscWriter/DWSoundMedia.h"

#include <string>
#include <vector>

class DWPackage;

/// A sound that plays once where its object stands, to the end of its samples.
struct OneShot {
    std::string name; ///< Its event is "Play" and the name, its media the name itself.
    DWSoundClip clip; ///< One channel, 48 kHz.
};

/// A bank of its own, named by the caller, with one event for each sound. Each is heard at full
/// volume out to fNear metres, then fades by 24 dB out to fFar, where it is no longer played.
void AddOneShotSounds(DWPackage& package, const std::string& bank,
                      const std::vector<OneShot>& sounds, float fNear, float fFar);
