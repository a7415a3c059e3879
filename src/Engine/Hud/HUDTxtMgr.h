#pragma once

#include "API/APIGameObjTypes.h"
#include "API/APIPackageTypes.h"
#include "API/APIResourceTypes.h"
#include "API/APITextTypes.h"
#include "BaseUtils/Containers/BUHeapArray.h"
#include "Engine/Hud/HUDTextArgs.h"
#include "Engine/Hud/HUDTxtTypes.h"

#include <cstdarg>

class GRMaterial;
class RZFont;
class RZTexture;
struct MaterialText3DInfo;
struct CMMaterialText3DDataWii;
struct RZFontChar;
struct Text3DInfo;

/// The text manager: it fetches localised strings, fills their placeholders and tags, lays text
/// out into glyph records, tells the logic's subtitle object when a voice starts, and turns the
/// text of materials into meshes. Everything is static: one text manager serves the program.
///
/// Layout and formatting keep their state in the caller's records and the calling thread's work
/// buffer, so they run on any thread. The tags and the subtitle object belong to the main thread.
class HUDTxtMgr {
public:
    /// A formatted text holds fewer units than this, with its terminator.
    static constexpr u32 kMaxTextLength = 16384;
    static constexpr u32 kMaxTags = 127;
    static constexpr u32 kTagContexts = 2;
    static constexpr u32 kTagLength = 128; ///< With the terminator.
    static constexpr u32 kMaxText3DMeshes = 256;

    // Layout.

    /// The glyph records that a layout of `s` can make at most; null gives 0. Stores the length in
    /// units through `puiStrLen` when given.
    [[nodiscard]] static u32 GetStringNbCharsOut(const char16_t* s, u32* puiStrLen = nullptr);

    /// Copies `s` (null: an empty text) and its terminator into `buffer`, which grows from the
    /// Custom heap but never shrinks. Stores the visible count.
    static void ReplaceString(const char16_t* s, u32& uiNbCharsOut, BUHeapArray<char16_t>& buffer);

    /// Starts a pass that writes its records into `pBuffer`, which may be null for measuring.
    static void FillTextRenderStruct(u8* pBuffer, TextRenderStruct& rd, const TextInfo* pInfo);

    /// The units of the next line (0 at the end or without a font), its width, the space size to
    /// draw it with, and through `pSkippedCount` how many of its units take no room.
    static u32 GetLine(const char16_t* pSrc, float& fLineWidth, TextRenderStruct* rd, float fScaleX,
                       float fScaleY, float& fSpaceSize, bool bJustify, const TextInfo* pInfo,
                       bool bWordWrap, u32* pSkippedCount = nullptr);

    /// Writes the records of one line's `uiNbChars` units and returns how many. The colour stack's
    /// depth carries over from line to line in `uiNbColorChanges`.
    static u32 OutputLine(const char16_t* pSrc, u32 uiNbChars, float fLineWidth, float fSpaceSize,
                          TextRenderStruct* rd, TextInfo* pInfo, u32 uiLine, u32& uiNbColorChanges);

    static void AlignLine(TextRenderStruct* rd, float fLineWidth, u32 uiNbOutput,
                          const TextInfo* pInfo);
    static void AlignY(TextRenderStruct* rd, float& fTotalHeight, u32 uiNbLines,
                       const TextInfo* pInfo);

    /// Lays out the whole text; returns one unit past where the scan stopped.
    static const char16_t* PrintString(const char16_t* pSrc, TextRenderStruct* rd, TextInfo* pInfo,
                                       float& fTotalHeight, float& fTotalWidth);

    /// A whole layout into `pBuffer`, which holds HUDRenderBufferSize(GetStringNbCharsOut(text))
    /// bytes. Adds the text's height to `fTotalHeight`, stores its width and record count, ends the
    /// records with the end word and returns the bytes used.
    static u32 ComputeText(u8* pBuffer, const char16_t* pText, u32& uiNbRenderChars,
                           TextInfo* pInfo, float& fTotalHeight, float& fTotalWidth);

    /// The widest line, in the box's units.
    [[nodiscard]] static float GetStringWidth(const char16_t* pSrc, const TextRenderStruct* rd,
                                              float fScaleX, bool bWordWrap, const TextInfo* pInfo);

    /// The style of text windows that name none. A handle that names no resource is ignored.
    static void SetDefaultStyle(ResourceHandle hStyle);
    [[nodiscard]] static ResourceHandle GetDefaultStyle() { return suiDefaultStyleId; }

    // Formatting: see HUDTxtFormat.cpp. `pText` holds kMaxTextLength units.

    /// One localised string, its placeholders filled from `args` and its tags replaced. Returns its
    /// length. `pbDynString`, when given, says whether arguments or tags went in.
    static u32 FormatTextID(char16_t* pText, StringHandle uiTextID, u32 uiSubStringIdx,
                            bool bConvert, bool bEmptyReplace, u8 uiContext, HUDTextArgs& args,
                            bool* pbDynString);
    static u32 FormatTextID(char16_t* pText, StringHandle uiTextID, u32 uiSubStringIdx,
                            bool bConvert, bool bEmptyReplace, u8 uiContext, va_list args,
                            bool* pbDynString);

    /// printf of a wide or narrow format string, then tags.
    static u32 FormatWCharStrings(char16_t* pText, u8 uiContext, const char16_t* pFormat,
                                  va_list args);
    static u32 FormatStrings(char16_t* pText, u8 uiContext, const char* pFormat, va_list args);

    // Tags: names between backslashes that the logic gives values to, in two contexts.

    /// A new name beyond the 127th is refused; names and values are cut to 127 units.
    static void SetTagValue(const char16_t* pTag, const char16_t* pValue, u8 uiContext);
    /// The tag's slot, or 0xFFFFFFFF. Case is ignored.
    [[nodiscard]] static u32 FindTag(const char16_t* pTag, u8 uiContext);
    /// Copies the first `uiLen` units of `pSrc` (all when 0) into `pDest`, which holds
    /// kMaxTextLength units, with tags replaced.
    static void ReplaceTagInString(char16_t* pDest, const char16_t* pSrc, u8 uiContext, u32 uiLen,
                                   bool* pbDynString);
    /// The placeholder codes that a printf format's conversions stand for, in order; `puiKinds`
    /// has room for one per '%'.
    static void ConvertToSpecialCaracters(const char16_t* pFormat, u32& uiCount, u32* puiKinds);

    /// Forgets every tag; for a new game and for tests.
    static void ClearTags();

    // Subtitles.

    /// The object that is told when a subtitled voice or movie starts; main thread.
    static void SetSubtitleMgr(GameObjHandle hObj) { shSubtitleMgr = hObj; }
    /// A sound with the subtitle `hString` started: the subtitle object hears of it after the
    /// logic. A movie's is told at once.
    static void CheckForSubtitle2(StringHandle hString, float fDuration, u32 hAudio,
                                  ResourceHandle hCue, u32 uiSamplePlayed);
    static void CheckForSubtitleInMovie(StringHandle hString, SubtitleFlags_e uiFlags,
                                        float fDuration);

    // Text on materials: see Text3DInfo.h.

    static u32 SetTextInfo(Text3DInfo* pInfo, StringHandle hText, bool bEmptyReplace, ...);
    static u32 SetTextInfoV(Text3DInfo* pInfo, StringHandle hText, bool bEmptyReplace,
                            va_list args);
    static u32 SetTextInfo(Text3DInfo* pInfo, StringHandle hText, bool bEmptyReplace,
                           HUDTextArgs& args);
    /// Makes the record if there is none.
    static void SetFormatedTextInfo(Text3DInfo*& pInfo, const char16_t* pText);
    static void FillTextInfoFromMaterial(TextInfo& info, const Text3DInfo* pInfo,
                                         const MaterialText3DInfo* pMatInfo);

    /// Builds the text's meshes, one per font page: shadows first, then the glyphs, then one of
    /// boxes for missing glyphs. Returns how many (0 when there is nothing to draw). They lie in an
    /// open allocation of the dynamic buffer of `uiTotalSizeAllocated` bytes, which the caller
    /// releases once it has drawn them. The arrays have room for kMaxText3DMeshes entries.
    static u32 GenerateText3D(s32 iVtxFmt, u32 uiBoneCnt, const u8* pVtxBuf, const u8* pDL,
                              GRMaterial* pMat, Text3DInfo* pInfo, u8** ppVtxBuffers,
                              u32* puiVtxCount, u8** ppDL, u32* puiDLSize, RZTexture** ppTextures,
                              s32* piVtxFmt, u32& uiNumShadowMeshes, u32& uiNumDiffuseMeshes,
                              u32& uiTotalSizeAllocated, float fOpacity);

    /// Where GenerateText3D puts what it made, one entry per mesh.
    struct Text3DMeshes {
        u8** ppVtxBuffers;
        u32* puiVtxCount;
        u8** ppDL;
        u32* puiDLSize;
        RZTexture** ppTextures;
        s32* piVtxFmt;
    };
    /// The same, for a rectangle whose corners are known.
    static u32 GenerateText3D(s32 iVtxFmt, const u8* pVtxBuf, const u8* pDL,
                              const MaterialText3DInfo& matInfo,
                              const CMMaterialText3DDataWii& rect, Text3DInfo* pInfo,
                              const Text3DMeshes& out, u32& uiNumShadowMeshes,
                              u32& uiNumDiffuseMeshes, u32& uiTotalSizeAllocated, float fOpacity);

private:
    static inline ResourceHandle suiDefaultStyleId = kResourceHandleInvalid;
    static inline GameObjHandle shSubtitleMgr = kGameObjHandleInvalid;
};

/// Fills the placeholders of `pSrc` from `args` into `pDest`, writing at most `uiMaxLen` units,
/// and returns how many, without a terminator that it copied. Once `uiMaxLen` is reached nothing
/// more is written, not even the terminator.
u32 locStringPrintf(char16_t* pDest, u32 uiMaxLen, const char16_t* pSrc, bool bConvert,
                    bool bEmptyReplace, HUDTextArgs& args, bool* pbDynString);

/// The characters of a UTF-8 string, or -1 when it is not valid UTF-8 or not in the 16-bit range.
[[nodiscard]] int MultiByteStrLen(const char* s);

/// Converts at most `uiMax` - 1 characters of valid UTF-8 and a terminator; returns the units
/// written without it. Text that is not valid gives an empty string.
u32 HUDNarrowToWide(char16_t* pDest, u32 uiMax, const char* s);
