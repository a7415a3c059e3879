#include "API/APIDebug.h"
#include "API/APIEngine.h"
#include "API/APIInputTypes.h"
#include "API/APIMessages.h"
#include "API/APISystem.h"
#include "BaseUtils/BUMemory.h"
#include "Logic/LogicClass.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

/// The courtyard's almanac. It tells the date and time by the console's clock when the yard opens
/// and at each new minute, and reads the saying of the day from its pages on the disc, in the
/// language in use. C turns the game to the next of the courtyard's languages; once the engine has
/// changed over, the almanac reads its page again in the new one, and tells the HUD, whose counter
/// must be written again. It says how much memory a reading of its pages costs.
class Almanac final : public BaseObject {
public:
    explicit Almanac(const BaseArgs*) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Open, StateFn(&Almanac::Watch), StateFn(&Almanac::Open));
        SetNextState(kState_Open);
    }

    u32 HandleMessage(u32 uiMessage, void*) override
    {
        if (uiMessage != kMessage_LanguageChanged)
            return 0;
        TellHud(kSampleMessage_LanguageChanged);
        Language();
        return 1;
    }

private:
    enum States_e : u32 { kState_Open, kState_Count };

    static constexpr const char* kPages = "L:\\Almanac.txt";
    static constexpr u32 kLargestPages = 16 * 1024; ///< Bytes; anything longer is no almanac.
    static constexpr u32 kPiece = 256;              ///< Bytes read at a time.
    static constexpr float kRetry = 1.0f;           ///< Seconds between tries at a missing disc.

    struct Tongue {
        Languages_e eLanguage;
        const char* pszCode; ///< As the pages name it.
        const char* pszName;
    };
    /// The courtyard's languages, in the order that C goes through them.
    static constexpr std::array<Tongue, 3> kTongues = {{{kLanguage_EnglishUS, "en", "English"},
                                                        {kLanguage_FrenchFrance, "fr", "French"},
                                                        {kLanguage_German, "de", "German"}}};

    void Open(u32)
    {
        const u32 uiSeconds = gpAPIEngine->GetUnixUTCTime();
        SysTime now{};
        gpAPIEngine->GetSysClock(&now);
        muiMinute = uiSeconds / 60;
        char szLine[160];
        std::snprintf(szLine, sizeof szLine, "The almanac opens on %s, %u s since 1970 began.",
                      Date(now).data(), uiSeconds);
        Say(szLine);
        mbWantPage = true;
    }

    void Watch(float fDeltaT)
    {
        const float* pfPad = GamePad();
        if (pfPad[kPadInput_NunchukC] > 0.5f && GamePad(true)[kPadInput_NunchukC] <= 0.5f)
            TurnLanguage();

        if (const u32 uiMinute = gpAPIEngine->GetUnixUTCTime() / 60; uiMinute != muiMinute) {
            muiMinute = uiMinute;
            SysTime now{};
            gpAPIEngine->GetSysClock(&now);
            char szLine[96];
            std::snprintf(szLine, sizeof szLine, "The almanac turns to %02u:%02u.", now.uiHour,
                          now.uiMin);
            Say(szLine);
        }

        mfRetry -= fDeltaT;
        if (mbWantPage && mfRetry <= 0.0f)
            ReadPage();
    }

    /// On to the next of the courtyard's languages, from the next frame; this almanac hears when.
    void TurnLanguage() const
    {
        const Languages_e eNow = gpAPIEngine->GetActiveLanguage();
        size_t i = 0;
        while (i < kTongues.size() && kTongues[i].eLanguage != eNow)
            ++i;
        const Tongue& next = kTongues[(i + 1) % kTongues.size()];
        gpAPIEngine->SetActiveLanguage(next.eLanguage, kGameObjHandleCurrent, nullptr);
    }

    void Language()
    {
        const Tongue* pTongue = Current();
        char szLine[96];
        std::snprintf(szLine, sizeof szLine, "The courtyard speaks %s now.",
                      pTongue ? pTongue->pszName : "a language the almanac has no page in");
        Say(szLine);
        mbWantPage = pTongue != nullptr;
        mfRetry = 0.0f;
    }

    [[nodiscard]] static const Tongue* Current()
    {
        const Languages_e eNow = gpAPIEngine->GetActiveLanguage();
        for (const Tongue& tongue : kTongues) {
            if (tongue.eLanguage == eNow)
                return &tongue;
        }
        return nullptr;
    }

    /// Reads the pages whole, and says today's saying in the language in use. While the disc cannot
    /// be read and somebody shows the player why, it tries again a little later.
    void ReadPage()
    {
        mbWantPage = false;
        const Tongue* pTongue = Current();
        if (!pTongue)
            return;
        const DebugFileHandle hFile = gpAPIDebug->OpenBinaryFile(kPages);
        if (hFile == kDebugFileHandleNone) {
            if (gpAPIEngine->GetFileIOErrorHandler() != kGameObjHandleInvalid) {
                mbWantPage = true;
                mfRetry = kRetry;
                return;
            }
            return Say("The almanac's pages cannot be read.");
        }

        const u32 uiSize = gpAPIDebug->GetBinaryFileSize(hFile);
        if (uiSize == 0 || uiSize > kLargestPages) {
            gpAPIDebug->CloseBinaryFile(hFile);
            return Say("The almanac's pages are not an almanac's.");
        }
        ResetPeaks();
        u32 uiRead = 0, uiPieces = 0;
        std::unique_ptr<char[]> pText(new char[uiSize + 1]);
        while (uiRead < uiSize) {
            const u32 uiGot = gpAPIDebug->ReadBinaryFile(hFile, pText.get() + uiRead,
                                                         std::min(kPiece, uiSize - uiRead));
            if (uiGot == 0)
                break;
            uiRead += uiGot;
            ++uiPieces;
        }
        gpAPIDebug->CloseBinaryFile(hFile);
        const u32 uiCost = PeakCost();
        pText[uiRead] = '\0';

        SysTime now{};
        gpAPIEngine->GetSysClock(&now);
        char szLine[400];
        if (const char* pszSaying = FindSaying(pText.get(), pTongue->pszCode, now.uiDayOfWeek))
            std::snprintf(szLine, sizeof szLine,
                          "The almanac read %u of its %u bytes in %u pieces, with %u bytes of "
                          "memory at most; its %s page says \"%s\"",
                          uiRead, uiSize, uiPieces, uiCost, pTongue->pszName, pszSaying);
        else
            std::snprintf(szLine, sizeof szLine, "The almanac has no %s page for today.",
                          pTongue->pszName);
        Say(szLine);
    }

    /// The saying after "code day " on its own line, cut at the line's end; null if none.
    static const char* FindSaying(char* pszText, const char* pszCode, u32 uiDay)
    {
        char szStart[16];
        std::snprintf(szStart, sizeof szStart, "%s %u ", pszCode, uiDay);
        for (char* pszLine = pszText; *pszLine;) {
            char* pszEnd = std::strchr(pszLine, '\n');
            if (pszEnd)
                *pszEnd = '\0';
            if (std::strncmp(pszLine, szStart, std::strlen(szStart)) == 0)
                return pszLine + std::strlen(szStart);
            if (!pszEnd)
                break;
            pszLine = pszEnd + 1;
        }
        return nullptr;
    }

    /// Every heap's peak starts again from what it holds now.
    void ResetPeaks()
    {
        for (s32 i = 0; i < kMemoryHeap_Count; ++i) {
            const auto heap = static_cast<MemoryHeaps_e>(i);
            gpAPIDebug->ResetHeapUsedSizePeak(heap);
            mauiUsedBefore[i] = gpAPIDebug->GetHeapUsedSize(heap);
        }
    }

    /// The most that the heaps together have held since ResetPeaks beyond what they held then.
    [[nodiscard]] u32 PeakCost() const
    {
        u32 uiCost = 0;
        for (s32 i = 0; i < kMemoryHeap_Count; ++i) {
            const u32 uiPeak = gpAPIDebug->GetHeapUsedSizePeak(static_cast<MemoryHeaps_e>(i));
            uiCost += uiPeak > mauiUsedBefore[i] ? uiPeak - mauiUsedBefore[i] : 0;
        }
        return uiCost;
    }

    [[nodiscard]] static std::array<char, 64> Date(const SysTime& now)
    {
        static constexpr const char* kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                "Thursday", "Friday", "Saturday"};
        static constexpr const char* kMonths[] = {"January",   "February", "March",    "April",
                                                  "May",       "June",     "July",     "August",
                                                  "September", "October",  "November", "December"};
        std::array<char, 64> date{};
        std::snprintf(date.data(), date.size(), "%s %u %s %u at %02u:%02u:%02u",
                      kDays[(now.uiDayOfWeek + 6) % 7], now.uiDay, kMonths[(now.uiMonth + 11) % 12],
                      now.uiYear, now.uiHour, now.uiMin, now.uiSec);
        return date;
    }

    u32 muiMinute = 0; ///< Minutes since 1970 began, when last told.
    bool mbWantPage = false;
    float mfRetry = 0.0f;
    std::array<u32, kMemoryHeap_Count> mauiUsedBefore{};
};

} // namespace

LOGIC_CLASS(Almanac);
