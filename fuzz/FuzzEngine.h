#pragma once

#include "Support/TestEngine.h"

#include <functional>
#include <span>
#include <vector>

class DWDisc;

/// What the fuzz targets share: each takes one input, which must fail cleanly or succeed, and stops
/// the process on anything else. Main thread only; the thread of the first call becomes the
/// engine's main thread, and a process holds one engine or one GPU, whichever its target first
/// asks for.
namespace Fuzz {

/// The engine, started on the disc at the first call and kept for the process's life. The caller
/// must be in engine code (an OSEngineCall) while it uses it. The warm-up runs once, just after the
/// start, so that what the first input would set up for good does not count as its leak.
TestEngine& Engine(DWDisc (*pfnMakeDisc)(), void (*pfnWarmUp)(TestEngine&) = nullptr);

/// Runs the cycle, and once more if the engine's heaps then hold more or less than before: what is
/// set up once for good is no leak, but what a second run of the same input leaves behind is.
/// Stops the process then, saying which heaps differ, and also once the heaps hold much more than
/// at the first call, whatever the inputs kept.
void RunWithoutLeaks(const std::function<void()>& cycle, const char* pszWhat);

/// Runs the cycle as `RunWithoutLeaks` does, and stops the process if it leaves a file of the disc
/// open; then forgets the cycle's failure, so that the next input starts afresh.
void RunWithoutLeaksOrOpenFiles(const std::function<void()>& cycle, const char* pszWhat);

/// Writes a file of drive L:, in place of the ones with its name but the other extension.
void PutFile(TestEngine& engine, const char* pszName, const char* pszExtension,
             std::span<const u8> bytes);

/// The input is not handled soundly: says why and aborts, so that the fuzzer keeps it.
[[noreturn]] void Fault(const char* pszWhat);

/// Loads a package to be activated, runs a frame once its load has ended and unloads it: whether it
/// became active. Stops the process on a load that never ends or a package that stays.
bool CyclePackage(TestEngine& engine, u16 uiID);

/// Forgets the reason of the last failure, so that the next input starts afresh.
void ForgetFailure();

} // namespace Fuzz

// One for each target; `scripts/fuzz` names them without the prefix.
void FuzzCompressedFile(std::span<const u8> input);
void FuzzPackage(std::span<const u8> input);
void FuzzDisplayList(std::span<const u8> input);
void FuzzSaveFile(std::span<const u8> input);
void FuzzText(std::span<const u8> input);
void FuzzMedia(std::span<const u8> input);
void FuzzMovie(std::span<const u8> input);
void FuzzKeyframes(std::span<const u8> input);
void FuzzSoundBank(std::span<const u8> input);
void FuzzFont(std::span<const u8> input);
void FuzzStringTable(std::span<const u8> input);
void FuzzHudWindow(std::span<const u8> input);
void FuzzStreams(std::span<const u8> input);
void FuzzCutscene(std::span<const u8> input);
void FuzzSession(std::span<const u8> input);
void FuzzLobby(std::span<const u8> input);
void FuzzLobbyRequests(std::span<const u8> input);
void FuzzMatchmaking(std::span<const u8> input);

/// For the seed writer: what a session's host and joined console hear as it forms and plays, each
/// message an input of the session target.
std::vector<std::vector<u8>> FuzzSessionSeeds();
