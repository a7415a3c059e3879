// The streamed-sound file as the sound manager reads it at start: its language map, its localized
// package headers and each package's catalogue of streamed sounds, for the engine's language.
// The file may be refused with a reason; whatever it holds, nothing may be read out of bounds,
// and once its catalogue is thrown away, as a change of language does, nothing stays behind.

#include "FuzzEngine.h"

#include "API/APILanguage.h"
#include "BaseUtils/BUFailure.h"
#include "BaseUtils/Multithread/BUScopedLock.h"
#include "DiscWriter/DWDisc.h"
#include "Engine/Audio2/ADAudioBankMgr.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/Streaming/STStreamMgr.h"
#include "Platform/OS/OSHostCall.h"

namespace {

constexpr const char* kName = "Fuzzed.dat";
constexpr const char* kPath = "L:/Fuzzed.dat";

DWDisc MakeDisc()
{
    DWDisc disc;
    disc.Main().Languages({kLanguage_EnglishUS, kLanguage_German});
    return disc;
}

/// The engine reads the disc's own file, which it lacks, at start; that must be over first.
void WarmUp(TestEngine& engine)
{
    if (!engine.RunUntil([] {
            return gpStreamMgrPtr->muiStreamMgrLoadedFlags & kStreamMgrFlag_StreamsParsingEnded;
        }))
        Fuzz::Fault("the engine never reads its streams file");
}

} // namespace

void FuzzStreams(std::span<const u8> input)
{
    const OSEngineCall engineCode;
    TestEngine& engine = Fuzz::Engine(MakeDisc, WarmUp);
    DWWriteFile(engine.DiscPath() / DWDisc::kDataDirectory / kName, input);
    ADAudioBankMgr& bank = *gpAudioBankMgrPtr;
    const Languages_e eLanguage = gpEngineMgrPtr->muiActiveLanguage;
    Fuzz::RunWithoutLeaks(
        [&] {
            const bool bParsed = bank.ParseStreamingSamples(kPath, ADAudioBankMgr::kMainStreams);
            if (!bParsed && !input.empty() && !BUHasFailure())
                Fuzz::Fault("a streams file is refused without a reason");
            Fuzz::ForgetFailure();
            for (const ADStreamFileOffset* pFile : bank.mHashStreamFilesOffset) {
                if (pFile->uiWaveBinaryAbsOffset + pFile->uiWaveBinarySize > input.size())
                    Fuzz::Fault("a streamed sound is listed that lies past the file's end");
            }
            // As a change of language does, and the next input in the engine's first language.
            {
                const BUScopedLock lock(bank.mCatalogueCritical);
                bank.UnloadAllStreamedFilesHeaders(ADAudioBankMgr::kAllStreams);
                bank.mHashStreamsPakOffsets.Clear();
                bank.ReleaseStreamingSamples(ADAudioBankMgr::kMainStreams, nullptr, 0);
            }
            if (gpEngineMgrPtr->muiActiveLanguage != eLanguage)
                gpEngineMgrPtr->SetActiveLanguage(eLanguage, false);
            engine.RunFrames();
        },
        "a streams file leaves memory behind");
}
