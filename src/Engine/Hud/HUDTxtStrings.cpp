/*
 * Resolves string handles to text and timing, and announces subtitles to the game object that
 * shows them. The package part of a handle picks the source: package 0 goes to the audio banks,
 * any other to a loaded package's string table. Both subtitle calls look up the manager object and
 * the timing first, then fill the same message. They differ in delivery: a sound's message is
 * posted for a later engine state, a movie's is sent directly.
 */
#include "Engine/Hud/HUDTxtStrings.h"

#include "API/APITextTypes.h"
#include "Engine/Audio2/ADAudioBankMgr.h"
#include "Engine/Audio2/ADExtraHeaderInfos.h"
#include "Engine/GameLogic/GLLogicMgr.h"
#include "Engine/GameObj/GOGameObj.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Hud/HUDTxtMgr.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageMgr.h"

namespace {

/// The audio banks' subtitles: package 0, counted from 1. A handle past the slots, or a sub-string
/// past the slot's, is none.
const ADLocalizedStringEntries* FindSubtitle(StringHandle hString)
{
    return gpAudioBankMgrPtr ? gpAudioBankMgrPtr->GetSubtitle(hString) : nullptr;
}

const char16_t* FindSubtitleString(StringHandle hString, u32 uiSub)
{
    const ADLocalizedStringEntries* pSubtitle = FindSubtitle(hString);
    // The bounds test comes before `pEntries` is indexed, and a slot without text counts as not
    // found.
    if (!pSubtitle || uiSub >= pSubtitle->uiCount || !pSubtitle->pStrings)
        return nullptr;
    // The slot's sub-strings share one block of text, and the offset counts 16-bit units, not
    // bytes.
    return pSubtitle->pStrings + pSubtitle->pEntries[uiSub].uiOffset;
}

bool FindSubtitleInfo(StringHandle hString, HUDSubStringInfo& out)
{
    // Clears what an earlier lookup left, so a missing subtitle reads as no sub-strings and zero
    // times.
    out = {};
    if (const ADLocalizedStringEntries* pSubtitle = FindSubtitle(hString);
        pSubtitle && pSubtitle->uiCount > 0) {
        out.uiCount = pSubtitle->uiCount;
        out.fStart = pSubtitle->pEntries[0].fStartTime;
        out.fEnd = pSubtitle->pEntries[0].fEndTime;
    }
    // True even when no subtitle was found. The callers below then still send their message, with
    // a count of 0.
    return true;
}

const PKPackage* FindPackage(StringHandle hString)
{
    return gpPackageMgrPtr ? gpPackageMgrPtr->GetPackage(StringHandleGetPak(hString)) : nullptr;
}

} // namespace

const char16_t* HUDFindLocalizedString(StringHandle hString, u32 uiSub)
{
    // This test must come first, as the invalid handle has no package, table or index worth
    // unpacking.
    if (hString == kStringHandleInvalid)
        return nullptr;
    if (StringHandleGetPak(hString) == 0)
        return FindSubtitleString(hString, uiSub);
    const PKPackage* pPackage = FindPackage(hString);
    const u32 uiTable = StringHandleGetTable(hString);
    const u32 uiIndex = StringHandleGetIdx(hString);
    // Without this bound a sub-string number past the end would go on to the package's table.
    if (!pPackage || uiSub >= pPackage->GetSubStringCount(uiTable, uiIndex))
        return nullptr;
    return pPackage->GetLocalizedString(uiTable, uiIndex, uiSub);
}

// Doesn't test for kStringHandleInvalid, so callers do that first. When it returns false, `out` is
// unchanged.
bool HUDFindSubStringInfo(StringHandle hString, HUDSubStringInfo& out)
{
    if (StringHandleGetPak(hString) == 0)
        return FindSubtitleInfo(hString, out);
    const PKPackage* pPackage = FindPackage(hString);
    if (!pPackage)
        return false;
    const u32 uiTable = StringHandleGetTable(hString);
    const u32 uiIndex = StringHandleGetIdx(hString);
    out.uiCount = pPackage->GetSubStringCount(uiTable, uiIndex);
    pPackage->GetSubStringTimes(uiTable, uiIndex, 0, out.fStart, out.fEnd);
    return true;
}

void HUDTxtMgr::CheckForSubtitle2(StringHandle hString, float fDuration, u32 hAudio,
                                  ResourceHandle hCue, u32 uiSamplePlayed)
{
    const GOGameObj* pManager = gpGameObjMgrPtr->FindObj(shSubtitleMgr);
    HUDSubStringInfo sub;
    // The lookup stands last, so it runs only for a live manager and a valid handle, and `sub` is
    // filled whenever the code goes on.
    if (!pManager || hString == kStringHandleInvalid || !HUDFindSubStringInfo(hString, sub))
        return;
    // Carries the times of the first sub-string only, next to the count of all of them and the
    // string's handle.
    const AudioSubTitle_MsgData data = {.hAudioHandle = hAudio,
                                        .hResCue = hCue,
                                        .hResSubTitleString = hString,
                                        .uiSubTitleSubStringCount = sub.uiCount,
                                        .uiSubTitleFlags = kSubtitleFlag_None,
                                        .fFirstSubStringStartTime = sub.fStart,
                                        .fFirstSubStringEndTime = sub.fEnd,
                                        .fTotalDuration = fDuration,
                                        .uiSamplePlayed = uiSamplePlayed,
                                        .uiTotalLoops = 0};
    gpLogicMgrPtr->PostMessage(nullptr, pManager->GetHandle(), nullptr, kMessage_SubTitle, &data,
                               sizeof(data), kEngineState_AfterLogic, true);
}

void HUDTxtMgr::CheckForSubtitleInMovie(StringHandle hString, SubtitleFlags_e uiFlags,
                                        float fDuration)
{
    const GOGameObj* pManager = gpGameObjMgrPtr->FindObj(shSubtitleMgr);
    HUDSubStringInfo sub;
    // Unlike the call for sounds, this one also takes handle 0 as no subtitle.
    if (!pManager || hString == 0 || hString == kStringHandleInvalid ||
        !HUDFindSubStringInfo(hString, sub))
        return;
    // A movie has no sound handle or cue to name, so both fields hold their invalid values and the
    // sample position is 0.
    AudioSubTitle_MsgData data = {.hAudioHandle = 0xFFFFFFFF,
                                  .hResCue = kResourceHandleInvalid,
                                  .hResSubTitleString = hString,
                                  .uiSubTitleSubStringCount = sub.uiCount,
                                  .uiSubTitleFlags = uiFlags,
                                  .fFirstSubStringStartTime = sub.fStart,
                                  .fFirstSubStringEndTime = sub.fEnd,
                                  .fTotalDuration = fDuration,
                                  .uiSamplePlayed = 0,
                                  .uiTotalLoops = 0};
    pManager->SendMessage(kMessage_SubTitle, &data);
}
