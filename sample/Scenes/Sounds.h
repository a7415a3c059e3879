#pragma once

#include "BaseUtils/Math/BUVector3.h"
#include "DiscWriter/DWChunk.h"

#include <string>
#include <vector>

class DWDisc;
class DWPackage;

/// Where the fountain's water lands, on the far side of the monument from the ball's start, so
/// that the monument stands between it and the camera.
inline constexpr BUVector3 kSplashPlace = {0.0f, 0.6f, 1.8f};

/// The splash's fall-off: 0 dB out to kSplashNear units, then down one dB a unit, silent past
/// kSplashFar.
inline constexpr float kSplashNear = 1.0f, kSplashFar = 31.0f;

/// The sample's sounds, all made here when the disc is written. The bank goes into the courtyard:
/// the fountain's splash, the ball's roll (its speed, the game parameter "BallSpeed", drives volume
/// and pitch), a crate's thud, the gate's chime, the music and a voice line. Events are named
/// "Play" and the sound: "PlaySplash" and so on.
void AddCourtyardSounds(DWPackage& package);

/// The objects that play the splash and the music, and the gateway's echo. The figure speaks the
/// voice line itself.
void AddCourtyardSoundObjects(DWPackage& package);

/// The reverb zone under the far gateway, which fades in over the first unit inside.
void AddGatewayEcho(DWPackage& package);
inline constexpr float kGatewayLine = 16.0f; ///< Where the gateway stands along z.

/// "L:/Streams2.dat": the music and the voice line, streamed, the line in English and in French
/// with its subtitles and phonemes.
void AddSampleStreams(DWDisc& disc);

/// What stops sound in the courtyard: the monument, which lets none through.
DWChunk CourtyardSoundOcclusion();

/// The samples of the splash's loop, as the disc holds them (one channel, 48 kHz).
std::vector<float> SplashSamples();
