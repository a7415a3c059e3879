#include "Scenes/Flipbook.h"

#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWMaterial.h"
#include "DiscWriter/DWMovie.h"
#include "DiscWriter/DWTexture.h"
#include "Engine/Graphics/Materials/CMMaterialTypes.h"
#include "Scenes/Stage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr BUVector3 kPlace = {4.9f, 0.0f, -3.4f};
constexpr float kTurn = 0.5f; ///< Radians about the upright, to face the scene's camera.
constexpr float kPageHeight = 1.25f;
constexpr float kHalfWidth = 0.5f, kHalfHeight = 0.375f; ///< The reel's shape, four by three.

constexpr u32 kWidth = 128, kHeight = 96;
constexpr u32 kFps = 15;
constexpr u32 kPages = 2 * kFps;
constexpr u32 kRate = 48000;
constexpr double kSoundSeconds = 3.0; ///< The last note rings on past the last page.

/// Page `uiPage`: a red ball on cream paper, thrown up from a pencilled floor and falling back
/// twice, as a flipbook draws it, left to right; `bBack` draws it coming back in low hops.
void DrawPage(u32 uiPage, bool bBack, std::span<u8> rgba)
{
    const double fHops = bBack ? 4.0 : 2.0;
    const double t = std::fmod(static_cast<double>(uiPage) * fHops / kPages, 1.0);
    const double fBallY = 18.0 + (bBack ? 20.0 : 60.0) * 4.0 * t * (1.0 - t); // Above the floor.
    const double fAlong = static_cast<double>(uiPage) / (kPages - 1);
    const double fBallX = 20.0 + 88.0 * (bBack ? 1.0 - fAlong : fAlong);
    constexpr double kRadius = 9.0;
    for (u32 y = 0; y < kHeight; ++y) {
        for (u32 x = 0; x < kWidth; ++x) {
            const double fUp = kHeight - 1.0 - y;
            u8 r = 236, g = 226, b = 196;
            if (std::fabs(fUp - 9.0) < 1.0)
                r = g = b = 90;
            const double dx = x - fBallX, dy = fUp - fBallY;
            if (dx * dx + dy * dy < kRadius * kRadius)
                r = 200, g = 48, b = 40;
            u8* p = rgba.data() + (static_cast<size_t>(y) * kWidth + x) * 4;
            p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
        }
    }
}

/// Four plucked notes of a G major arpeggio, one each half second from the first page; the last
/// rings until the track ends. They lie below the chimes' notes, so that neither hides the other.
DWMovieTrack Arpeggio()
{
    const u32 uiSamples = static_cast<u32>(kSoundSeconds * kRate);
    DWMovieTrack track{.uiSampleRate = kRate, .uiChannels = 2, .uiSamples = uiSamples};
    track.fill = [](u64 uiFirst, std::span<s16> samples) {
        static constexpr double kNotes[] = {196.0, 246.94, 293.66, 392.0};
        for (size_t i = 0; i < samples.size() / 2; ++i) {
            const double t = static_cast<double>(uiFirst + i) / kRate;
            const size_t uiNote = std::min<size_t>(static_cast<size_t>(t / 0.5), 3);
            const double fSince = t - 0.5 * static_cast<double>(uiNote);
            const double fFadeOut = std::min(1.0, (kSoundSeconds - t) * 8.0);
            const double s = std::sin(2.0 * std::numbers::pi * kNotes[uiNote] * t) *
                             std::exp(-3.0 * fSince) * std::min(1.0, fSince * 200.0) * fFadeOut;
            const auto value = static_cast<s16>(s * 0.15 * 32767.0);
            samples[2 * i] = value;
            samples[2 * i + 1] = value;
        }
    };
    return track;
}

/// A soft tap each time the ball lands on its way back: four in two seconds.
DWMovieTrack Taps()
{
    const u32 uiSamples = kPages * kRate / kFps;
    DWMovieTrack track{.uiSampleRate = kRate, .uiChannels = 2, .uiSamples = uiSamples};
    track.fill = [](u64 uiFirst, std::span<s16> samples) {
        for (size_t i = 0; i < samples.size() / 2; ++i) {
            const double t = static_cast<double>(uiFirst + i) / kRate;
            const double fSince = std::fmod(t, 0.5);
            const double s = std::sin(2.0 * std::numbers::pi * 180.0 * fSince) *
                             std::exp(-30.0 * fSince) * std::min(1.0, fSince * 400.0);
            const auto value = static_cast<s16>(s * 0.1 * 32767.0);
            samples[2 * i] = value;
            samples[2 * i + 1] = value;
        }
    };
    return track;
}

/// The reel: the bounce with its arpeggio, or the way back with its taps.
std::vector<u8> Reel(bool bBack)
{
    DWMovieDesc desc{.uiWidth = kWidth,
                     .uiHeight = kHeight,
                     .uiFrameRate = kFps * 1000,
                     .uiFrames = kPages,
                     .uiBitRate = 200'000};
    desc.draw = [bBack](u32 uiPage, std::span<u8> rgba) { DrawPage(uiPage, bBack, rgba); };
    desc.tracks = {bBack ? Taps() : Arpeggio()};
    return DWEncodeMovie(desc);
}

} // namespace

void AddFlipbookReel(DWDisc& disc)
{
    disc.AddFile("FlipbookBack.usm", Reel(true));
}

void AddFlipbook(DWPackage& package)
{
    const std::vector<u8> reel = Reel(false);
    package.Add(DWBinaryData("FlipbookReel", reel));
    package.Add(DWPlainTexture("FlipbookPage", {236, 226, 196, 255}, kWidth, kHeight));
    const DWMaterial page{.name = "FlipbookPage",
                          .stages = {{.texture = "FlipbookPage", .bClamp = true}},
                          .uiFlags = kMaterialFlag_ZWrite | kMaterialFlag_NoLighting};
    package.Add(DWGeometry("FlipbookPage",
                           DWMesh::Quad({0, 0, 0}, {kHalfWidth, 0, 0}, {0, kHalfHeight, 0}),
                           {page.name, page.Chunk()}));

    // A wooden board a little larger than the page, just behind it, on three legs.
    const DWMaterial wood = DWMaterial::Plain("FlipbookEasel", 0x6B4A2EFF);
    DWMesh easel =
        DWMesh::Box({kHalfWidth + 0.06f, kHalfHeight + 0.06f, 0.03f}).Move({0, 0, 0.04f});
    for (const float fSide : {-1.0f, 1.0f}) {
        easel.Append(DWMesh::Box({0.03f, 0.5f * kPageHeight, 0.03f})
                         .Move({fSide * 0.6f * kHalfWidth, -0.5f * kPageHeight, 0.06f}));
    }
    easel.Append(
        DWMesh::Box({0.03f, 0.5f * kPageHeight, 0.03f}).Move({0, -0.5f * kPageHeight, 0.45f}));
    package.Add(DWGeometry("FlipbookEasel", easel, {wood.name, wood.Chunk()}));

    const BUMatrix place(BUMatrix3::Rotation(BUQuaternion::FromAxisAngle(kvAxisY, kTurn)),
                         kPlace + BUVector3(0.0f, kPageHeight, 0.0f));
    package.Add(DWGameObj{.name = "FlipbookEasel", .local = place}.Resource(
        DW3dObj{.geometry = "FlipbookEasel"}));

    DWParamBlock args{.uiCRC = DWNameCRC("Flipbook")};
    constexpr char kDiscReel[32] = "Data/FlipbookBack";
    args.body.U32(DWNameCRC("FlipbookPage"))
        .U32(DWNameCRC("FlipbookReel"))
        .Bytes({reinterpret_cast<const u8*>(kDiscReel), sizeof(kDiscReel)});
    package.Add(DWLogicCode("Flipbook"));
    package.Add(
        DWGameObj{.name = "Flipbook", .local = place, .logics = {{"Flipbook", args}}}.Resource(
            DW3dObj{.geometry = "FlipbookPage"}));
}
