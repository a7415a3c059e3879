#include "API/API3dObj.h"
#include "API/APIHUD.h"
#include "BaseUtils/BUCRC.h"
#include "BaseUtils/Math/BUMath.h"
#include "Logic/LogicClass.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

/// The board over the materials scene's row. Its clock counts the scene's minutes and seconds;
/// its banner shows one line after another, each dropping in from above and from the right as it
/// fades in, and fading out before the next. A line takes the clock's large letters if it fits
/// the banner in them, else the labels' smaller ones. One word of its own line is picked out in
/// amber.
class Noticeboard final : public BaseObject {
public:
    explicit Noticeboard(const BaseArgs*) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Showing, StateFn(&Noticeboard::Show), StateFn(&Noticeboard::Hang));
        SetNextState(kState_Showing);
    }

private:
    enum States_e : u32 { kState_Showing, kState_Count };

    static constexpr GameObjHandle kSelf = kGameObjHandleCurrent;
    static constexpr u32 kAmber = 1; ///< The alternate colour that the picked-out word takes.
    static constexpr float kLineTime = 4.0f;   ///< Seconds that each line of the banner has.
    static constexpr float kFadeTime = 0.5f;   ///< Of those, to fade in, and again to fade out.
    static constexpr float kDropHeight = 0.4f; ///< Where a line starts, in rectangles down.
    static constexpr float kDropWidth = 0.3f;  ///< And across.
    static constexpr float kEase = 0.85f; ///< The share of its offset that a line keeps a frame.

    enum Lines_e : u32 { kLine_FirstHalf, kLine_SecondHalf, kLine_Own, kLine_Caption, kLine_Count };

    void Hang(u32)
    {
        muiClock = gpAPI3dObj->FindMaterialIndexFromCRC(kSelf, nullptr, "BoardClock"_crc);
        muiBanner = gpAPI3dObj->FindMaterialIndexFromCRC(kSelf, nullptr, "BoardBanner"_crc);
        mhLarge = gpAPI3dObj->MaterialGetTextStyle(kSelf, nullptr, muiClock);
        mhSmall = gpAPI3dObj->MaterialGetTextStyle(kSelf, nullptr, muiBanner);
        mhClock = gpAPIHUD->FindStringFromCRC("Clock"_crc);
        mhVoice = gpAPIHUD->FindStringFromCRC("VoiceLine"_crc);
        muiLine = kLine_Count - 1;
        mfLineTime = kLineTime;
        miSecond = -1;
    }

    void Show(float fDeltaT)
    {
        mfTime += fDeltaT;
        TellTheTime();
        mfLineTime += fDeltaT;
        if (mfLineTime >= kLineTime) {
            mfLineTime -= kLineTime;
            muiLine = (muiLine + 1) % kLine_Count;
            Put(static_cast<Lines_e>(muiLine));
        }
        Move();
    }

    void TellTheTime()
    {
        const int iSecond = static_cast<int>(mfTime);
        if (iSecond == miSecond)
            return;
        miSecond = iSecond;
        gpAPI3dObj->MaterialSetText(kSelf, nullptr, muiClock, mhClock, iSecond / 60, iSecond % 60);
        if (iSecond % 5 != 0)
            return;
        char16_t szShown[16] = {};
        gpAPI3dObj->MaterialGetText(kSelf, nullptr, muiClock, szShown, std::size(szShown));
        std::string line = "The noticeboard's clock reads ";
        for (const char16_t* p = szShown; *p; ++p)
            line += *p < 0x80 ? static_cast<char>(*p) : '?';
        line += ".";
        Say(line.c_str());
    }

    /// A sub-string of the voice line, by way of the list form.
    u32 PutVoice(u32 uiHalf, ...)
    {
        std::va_list args;
        va_start(args, uiHalf);
        const u32 uiLength = gpAPI3dObj->MaterialSetTextSubTitleVA(kSelf, nullptr, muiBanner,
                                                                   mhVoice, uiHalf, &args);
        va_end(args);
        return uiLength;
    }

    void Put(Lines_e eLine)
    {
        // Measured in the large letters first.
        gpAPI3dObj->MaterialSetTextStyle(kSelf, nullptr, muiBanner, mhLarge);
        u32 uiLength = 0;
        switch (eLine) {
        case kLine_FirstHalf:
            uiLength = gpAPI3dObj->MaterialSetTextSubTitle(kSelf, nullptr, muiBanner, mhVoice, 0);
            break;
        case kLine_SecondHalf: uiLength = PutVoice(1); break;
        case kLine_Own: {
            static constexpr char16_t kOwn[] = u"Ten balls and \xE004\x0101one\xE005 chameleon";
            gpAPI3dObj->MaterialSetFormatedText(kSelf, nullptr, muiBanner, kOwn);
            uiLength = std::size(kOwn) - 1;
            break;
        }
        case kLine_Caption: gpAPI3dObj->MaterialResetText(kSelf, nullptr, 0, muiBanner); break;
        case kLine_Count: break;
        }
        // The colours belong to the text that the banner shows.
        gpAPI3dObj->MaterialSetTextAlternateColor(kSelf, nullptr, muiBanner, kAmber,
                                                  {0.95f, 0.55f, 0.05f, 1.0f});
        char16_t szShown[96] = {};
        gpAPI3dObj->MaterialGetText(kSelf, nullptr, muiBanner, szShown, std::size(szShown));
        BUVector2 vSize =
            gpAPI3dObj->MaterialGetTextStringDimensions(kSelf, nullptr, muiBanner, szShown);
        const bool bLarge = vSize.x <= 1.0f && vSize.y <= 1.0f;
        if (!bLarge) {
            gpAPI3dObj->MaterialSetTextStyle(kSelf, nullptr, muiBanner, mhSmall);
            vSize = {gpAPI3dObj->MaterialGetTextStringWidth(kSelf, nullptr, muiBanner, szShown),
                     gpAPI3dObj->MaterialGetTextStringHeight(kSelf, nullptr, muiBanner, szShown)};
        }
        gpAPI3dObj->MaterialSetTextOpacity(kSelf, nullptr, muiBanner, 0.0f);
        gpAPI3dObj->MaterialSetTextOffsetX(kSelf, nullptr, muiBanner, kDropWidth);
        gpAPI3dObj->MaterialSetTextOffsetY(kSelf, nullptr, muiBanner, -kDropHeight);
        BUVector4 vAmber{};
        gpAPI3dObj->MaterialGetTextAlternateColor(kSelf, nullptr, muiBanner, kAmber, vAmber);
        char szLine[200];
        std::snprintf(szLine, sizeof szLine,
                      "The noticeboard shows line %u (%u units) in %s letters, %.2f of its width "
                      "and %.2f of its height, picking words out in (%.2f, %.2f, %.2f).",
                      static_cast<u32>(eLine) + 1, uiLength, bLarge ? "large" : "small", vSize.x,
                      vSize.y, vAmber.x, vAmber.y, vAmber.z);
        Say(szLine);
    }

    /// The line drops into place as it fades in, and fades out at the end of its time.
    void Move()
    {
        const float fOpacity = gpAPI3dObj->MaterialGetTextOpacity(kSelf, nullptr, muiBanner);
        const float fTarget = mfLineTime < kLineTime - kFadeTime ? 1.0f : 0.0f;
        const float fStep = mfLineTime > 0.0f ? 1.0f / (kFadeTime * 30.0f) : 0.0f;
        gpAPI3dObj->MaterialSetTextOpacity(kSelf, nullptr, muiBanner,
                                           fTarget > fOpacity ? BUMin(fOpacity + fStep, 1.0f)
                                                              : BUMax(fOpacity - fStep, 0.0f));
        gpAPI3dObj->MaterialSetTextOffsetX(
            kSelf, nullptr, muiBanner,
            kEase * gpAPI3dObj->MaterialGetTextOffsetX(kSelf, nullptr, muiBanner));
        gpAPI3dObj->MaterialSetTextOffsetY(
            kSelf, nullptr, muiBanner,
            kEase * gpAPI3dObj->MaterialGetTextOffsetY(kSelf, nullptr, muiBanner));
    }

    u32 muiClock = 0, muiBanner = 0;
    ResourceHandle mhLarge = kResourceHandleInvalid, mhSmall = kResourceHandleInvalid;
    StringHandle mhClock = 0, mhVoice = 0;
    u32 muiLine = 0;
    float mfLineTime = 0.0f;
    float mfTime = 0.0f;
    int miSecond = -1;
};

} // namespace

LOGIC_CLASS(Noticeboard);
