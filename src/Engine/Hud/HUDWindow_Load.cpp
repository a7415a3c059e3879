// A window as a package stores it: variants for 4:3 and 16:9 screens, each a record and the
// records of its attributes.

#include "BaseUtils/BUByteReader.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Hud/CMHUDRecords.h"
#include "Engine/Hud/HUD2DWindow.h"
#include "Engine/Hud/HUD3DWindow.h"
#include "Engine/Hud/HUDMgr.h"
#include "Engine/Hud/HUDTextWindow.h"
#include "Engine/Hud/HUDTxtMgr.h"
#include "Engine/Hud/HUDWindow.h"
#include "Engine/Loading/CMChunkTypes.h"
#include "Engine/Loading/LDChunk.h"
#include "Engine/Resources/RZResourceMgr.h"

#include <bit>

namespace {

/// Screens of this aspect ratio or wider take the 16:9 variant.
constexpr float kWideAspectRatio = 1.6f;

// Pairs a bit of a stored record with the window's own bit, so the two enums may number their bits
// independently.
struct FlagMapping {
    u32 uiStored;
    HUDWndFlags_e uiWindow;
};

// InitParams applies this table to the window record's flags. A stored bit without a row here or
// in the text tables never reaches the window, so a new flag needs a row as well as its enum
// values.
constexpr FlagMapping kWindowFlags[] = {
    {kCMHUDWndFlag_Visible, kHUDWndFlag_Visible},
    {kCMHUDWndFlag_ScreenRelative, kHUDWndFlag_ScreenRelative},
    {kCMHUDWndFlag_OwnClip, kHUDWndFlag_OwnClip},
    {kCMHUDWndFlag_ClipToParent, kHUDWndFlag_ClipToParent},
    {kCMHUDWndFlag_Wide, kHUDWndFlag_Wide},
    {kCMHUDWndFlag_Background, kHUDWndFlag_Background},
    {kCMHUDWndFlag_HitTest, kHUDWndFlag_HitTest},
    {kCMHUDWndFlag_InheritColor, kHUDWndFlag_InheritColor},
    {kCMHUDWndFlag_InheritMask, kHUDWndFlag_InheritMask},
};

/// Only a window that has text takes these.
constexpr FlagMapping kWindowTextFlags[] = {
    {kCMHUDWndFlag_TextNoWordWrap, kHUDWndFlag_TextNoWordWrap},
    {kCMHUDWndFlag_TextBlendColors, kHUDWndFlag_TextBlendColors},
    {kCMHUDWndFlag_TextBestFit, kHUDWndFlag_TextBestFit},
};

// These bits are looked up in the text record's own flag word, not in the window record's, so the
// two text tables take different inputs in LoadAttribute.
constexpr FlagMapping kTextFlags[] = {
    {kCMHUDTextWndFlag_OwnHAlign, kHUDWndFlag_TextOwnHAlign},
    {kCMHUDTextWndFlag_OwnVAlign, kHUDWndFlag_TextOwnVAlign},
    {kCMHUDTextWndFlag_OwnColor, kHUDWndFlag_TextOwnColor},
    {kCMHUDTextWndFlag_OwnScale, kHUDWndFlag_TextOwnScale},
};

// Starts from no flags and adds one window bit for each stored bit that matches, so unknown stored
// bits are dropped.
template <size_t N>
HUDWndFlags_e MapFlags(u32 uiStored, const FlagMapping (&table)[N])
{
    HUDWndFlags_e uiFlags = kHUDWndFlag_None;
    for (const FlagMapping& mapping : table)
        if (uiStored & mapping.uiStored)
            uiFlags |= mapping.uiWindow;
    return uiFlags;
}

void Read(BUByteReader& in, BURect& rect)
{
    // A braced list evaluates its reads from left to right, which keeps them in stored order. As
    // arguments of an ordinary call they could run in another order and mix up the fields.
    rect = {in.F32(), in.F32(), in.F32(), in.F32()};
}

void Read(BUByteReader& in, BUVector2& v)
{
    v.x = in.F32();
    v.y = in.F32();
}

void Read(BUByteReader& in, BUVector4& v)
{
    v = {in.F32(), in.F32(), in.F32(), in.F32()};
}

ResourceHandle TextureFromCRC(u32 uiCRC)
{
    // Both zero and all ones stand for "no texture" and skip the lookup. The style and string CRCs
    // of a text record treat only all ones that way.
    if (uiCRC == 0 || uiCRC == 0xFFFFFFFF)
        return kResourceHandleInvalid;
    return gpResourceMgrPtr->GetResourceHandleByCRC(kCMResourceType_Texture, uiCRC);
}

} // namespace

// The reads must follow the stored order exactly. None is checked on its own: the result is the
// reader's state after the last one, so a caller has to test it before using any field.
bool Decode(BUByteReader& in, u16 uiVersion, CMHUDWnd& out)
{
    out.uiTypesFlags = in.U32();
    out.uiFlags = CMHUDWndFlags_e(in.U32());
    // This version holds one more word between the flags and the position. Without the skip, that
    // word would be read as the first number of the position and all later fields would shift by
    // four bytes.
    if (uiVersion == CMHUDWnd::kVersionWithRenderPriority)
        in.Skip(sizeof(u32));
    Read(in, out.position);
    Read(in, out.clipRect);
    out.uiParentCRC = in.U32();
    out.iPriority = in.S32();
    for (BUVector4& color : out.baseColors)
        Read(in, color);
    out.fRotation = in.F32();
    Read(in, out.rotationPivot);
    out.uiScreenIdx = in.U32();
    out.fParallax = in.F32();
    return in.Ok();
}

bool Decode(BUByteReader& in, u16 uiVersion, CMHUDTextWnd& out)
{
    out.uiFlags = CMHUDTextWndFlags_e(in.U32());
    out.uiStyleCRC = in.U32();
    Read(in, out.margins);
    out.uiStringCRC = in.U32();
    out.uiBestFitLineCount = in.U32();
    out.fBestFitMaxScale = in.F32();
    out.fBestFitMinScale = in.F32();
    out.fBestFitMaxWidth = in.F32();
    out.fBestFitMaxHeight = in.F32();
    out.uiHorizontalAlignment = in.U32();
    out.uiVerticalAlignment = in.U32();
    out.uiDefaultColor = in.U32();
    // Set before the version test, so that a record without a scale still yields a defined value,
    // zero on both axes.
    out.vScale = {0.0f, 0.0f};
    if (uiVersion != CMHUDTextWnd::kVersionWithoutScale)
        Read(in, out.vScale);
    return in.Ok();
}

bool Decode(BUByteReader& in, CMHUD2DWnd& out)
{
    // The sprite and mask CRCs come after both sets of coordinates, not next to the background's
    // CRC.
    out.uiBkgTexCRC = in.U32();
    for (BUVector2& uv : out.texCoords)
        Read(in, uv);
    for (BUVector2& uv : out.texMaskCoords)
        Read(in, uv);
    out.uiSpriteTexCRC = in.U32();
    out.uiMaskTexCRC = in.U32();
    out.uiTextureFlags = CMHUD2DWndFlags_e(in.U32());
    return in.Ok();
}

bool Decode(BUByteReader& in, CMHUD3DWnd& out)
{
    out.uiObjCRC = in.U32();
    out.scale = {in.F32(), in.F32(), in.F32()};
    out.fFov = in.F32();
    Read(in, out.vObjPos);
    return in.Ok();
}

// Fills everything but the window's id, which LoadVariant sets. The flags that concern text are
// left out here, because only LoadAttribute knows whether the window has any.
void HUDWindowBC::InitParams(HUDWndParam* pOut, const CMHUDWnd& wnd)
{
    pOut->position = wnd.position;
    pOut->clipRect = wnd.clipRect;
    pOut->iPriority = wnd.iPriority;
    std::copy(std::begin(wnd.baseColors), std::end(wnd.baseColors), pOut->baseColors);
    pOut->fRotation = wnd.fRotation;
    pOut->rotationPivot = wnd.rotationPivot;
    pOut->fParallax = wnd.fParallax;
    // All ones means that the parent is a screen's root. Root handles count down from
    // kHUDWndHandleRoot, so screen 0 gives that handle itself. Any other CRC is used directly as
    // the parent's id.
    pOut->uiParentId =
        wnd.uiParentCRC == 0xFFFFFFFF ? kHUDWndHandleRoot - wnd.uiScreenIdx : wnd.uiParentCRC;
    pOut->anchorAlign = {kHUDHAlign_Left, kHUDVAlign_Top};
    pOut->uiFlags = MapFlags(wnd.uiFlags, kWindowFlags);
}

void HUDWindowBC::InitParamsText(HUDTextWndParam* pOut, const CMHUDWnd&, const CMHUDTextWnd& text)
{
    pOut->margins = text.margins;
    // The default style stands unless the record names one.
    pOut->hResStyle = HUDTxtMgr::GetDefaultStyle();
    if (text.uiStyleCRC != 0xFFFFFFFF)
        pOut->hResStyle =
            gpResourceMgrPtr->GetResourceHandleByCRC(kCMResourceType_TextStyle, text.uiStyleCRC);
    pOut->hString = text.uiStringCRC == 0xFFFFFFFF
                        ? kStringHandleInvalid
                        : gpHUDMgrPtr->FindStringInAnyPackage(text.uiStringCRC);
    pOut->uiBestFitLineCount = text.uiBestFitLineCount;
    pOut->fBestFitMaxScale = text.fBestFitMaxScale;
    pOut->fBestFitMinScale = text.fBestFitMinScale;
    pOut->fBestFitMaxWidth = text.fBestFitMaxWidth;
    pOut->fBestFitMaxHeight = text.fBestFitMaxHeight;
    pOut->textAlignment = {HUDHAligns_e(text.uiHorizontalAlignment),
                           HUDVAligns_e(text.uiVerticalAlignment)};
    // Turns one byte of the packed colour into 0 to 1. The top byte goes last, into w: 0xFF804000
    // gives {128/255, 64/255, 0, 1}, about {0.50, 0.25, 0, 1}.
    const auto Channel = [&](u32 uiShift) {
        return static_cast<float>(text.uiDefaultColor >> uiShift & 0xFF) / 255.0f;
    };
    pOut->vTextDefaultColor = {Channel(16), Channel(8), Channel(0), Channel(24)};
    pOut->vScale = text.vScale;
}

void HUDWindowBC::InitParams2D(HUD2dWndParam* pOut, const CMHUDWnd&, const CMHUD2DWnd& wnd2D)
{
    pOut->hResBkgTex = TextureFromCRC(wnd2D.uiBkgTexCRC);
    pOut->hResMaskTex = TextureFromCRC(wnd2D.uiMaskTexCRC);
    pOut->hResSpriteTex = TextureFromCRC(wnd2D.uiSpriteTexCRC);
    std::copy(std::begin(wnd2D.texCoords), std::end(wnd2D.texCoords), pOut->texCoords);
    std::copy(std::begin(wnd2D.texMaskCoords), std::end(wnd2D.texMaskCoords), pOut->maskTexCoords);
    const u32 uiFlags = wnd2D.uiTextureFlags;
    pOut->bWrapTexture = uiFlags & kCMHUD2DWndFlag_Wrap;
    pOut->bTexPointFiltering = uiFlags & kCMHUD2DWndFlag_PointFiltering;
    pOut->bFlipTexU = uiFlags & kCMHUD2DWndFlag_FlipTexU;
    pOut->bFlipTexV = uiFlags & kCMHUD2DWndFlag_FlipTexV;
    pOut->bFlipMaskU = uiFlags & kCMHUD2DWndFlag_FlipMaskU;
    pOut->bFlipMaskV = uiFlags & kCMHUD2DWndFlag_FlipMaskV;
    pOut->bAdditive = uiFlags & kCMHUD2DWndFlag_Additive;
}

void HUDWindowBC::InitParams3D(HUD3dWndLoadParam* pOut, const CMHUDWnd&, const CMHUD3DWnd& wnd3D)
{
    // No object is looked up here: the handle stays invalid and the CRC travels along in the
    // parameters.
    pOut->hGameObj = kGameObjHandleInvalid;
    pOut->objScale = wnd3D.scale;
    // The record stores only two coordinates, so the third is fixed at 1.
    pOut->objPosition = {wnd3D.vObjPos.x, wnd3D.vObjPos.y, 1.0f};
    pOut->fFov = wnd3D.fFov;
    pOut->uiGameObjCRC = wnd3D.uiObjCRC;
}

// Tries the variants in stored order and keeps the first that suits the screen. If none suits,
// that still counts as success and the window gets no parameters from here. False means a failed
// stream or a bad record.
bool HUDWindowBC::Load(LDChunk& chunk, BUStream& stream)
{
    for (LDChunk variant; chunk.ReadSub(variant, stream);) {
        if (variant.mChunk.uiType != kCMChunkType_HUD_Window)
            continue;
        bool bAccepted = false;
        // The result and bAccepted answer different questions: a variant for the other screen
        // shape is no error, so it returns true without being accepted.
        if (!LoadVariant(variant, stream, bAccepted))
            return false;
        if (bAccepted)
            return true;
    }
    // ReadSub also ends the loop when no chunks are left, so the stream itself has to tell a
    // normal end from a failure.
    return !stream.Fail();
}

// The header record must come first, since it decides whether the variant is used and how many
// attribute chunks to expect after it.
bool HUDWindowBC::LoadVariant(LDChunk& variant, BUStream& stream, bool& bAccepted)
{
    LDChunk header;
    // A variant with nothing in it is not an error; it stays unaccepted and Load goes on to the
    // next.
    if (!variant.ReadSub(header, stream))
        return !stream.Fail();
    if (header.mChunk.uiType != kCMChunkType_HUD_WindowHeader)
        return BUFail("a HUD window's variant starts with chunk %u", header.mChunk.uiType);

    const u16 uiVersion = header.mChunk.uiVers;
    // The payload's size and the decoding both follow from uiVersion and must agree, because the
    // version with a render priority is longer.
    LDPayload in = header.ReadPayload(stream, uiVersion == CMHUDWnd::kVersionWithRenderPriority
                                                  ? CMHUDWnd::kStoredSizeV7
                                                  : CMHUDWnd::kStoredSize);
    CMHUDWnd wnd;
    if (!Decode(in, uiVersion, wnd))
        return BUFail("a HUD window's record is cut short");
    // There is one screen; another would index past the manager's tables.
    if (wnd.uiScreenIdx >= kScreen_Count)
        return BUFail("a HUD window is on screen %u, of %u", wnd.uiScreenIdx, kScreen_Count);

    // A 4:3 screen has a ratio of about 1.33 and takes the narrow variant; 16:9 has about 1.78 and
    // takes the wide one. The index was checked above, before it is used on this table.
    const bool bWideScreen = gpGraphicsMgrPtr->mfAspectRatio[wnd.uiScreenIdx] >= kWideAspectRatio;
    if (bWideScreen != bool(wnd.uiFlags & kCMHUDWndFlag_Wide))
        return true;
    // Set before the attributes load. If one of them then fails, Load sees the false result first
    // and does not go on to another variant.
    bAccepted = true;

    HUDWndParam param;
    param.uiWindowId = muiHandle;
    InitParams(&param, wnd);
    // Must come before the attributes: LoadAttribute adds the text flags on top of muiFlags, so
    // the window's own flags have to be in place by then.
    InitWndParams(param);

    // Each attribute bit set announces one chunk, so two bits mean at most two reads. Only the
    // count matters here; the kind of each attribute comes from its chunk's type.
    u32 uiAttributes = std::popcount(wnd.uiTypesFlags & CMHUDWnd::kAttributeTypesMask);
    // The count is tested before ReadSub, so no chunk past the announced ones is read. Fewer
    // chunks than announced simply end the loop.
    for (LDChunk attribute; uiAttributes > 0 && variant.ReadSub(attribute, stream);
         --uiAttributes) {
        const u32 uiType = attribute.mChunk.uiType;
        // An unknown type ends the attributes without failing the load. LoadAttribute relies on
        // this test, since it takes any type other than text or image for a 3D view.
        if (uiType != kCMChunkType_HUD_TextWindow && uiType != kCMChunkType_HUD_2DWindow &&
            uiType != kCMChunkType_HUD_3DWindow)
            break;
        if (!LoadAttribute(attribute, stream, wnd))
            return false;
    }
    return !stream.Fail();
}

// Each case decodes its record, turns it into parameters, then updates the attribute that the
// window already has or creates one. Nothing is changed on the window until the record has decoded
// completely.
bool HUDWindowBC::LoadAttribute(LDChunk& attribute, BUStream& stream, const CMHUDWnd& wnd)
{
    const u16 uiVersion = attribute.mChunk.uiVers;
    switch (attribute.mChunk.uiType) {
    case kCMChunkType_HUD_TextWindow: {
        LDPayload in = attribute.ReadPayload(stream, uiVersion == CMHUDTextWnd::kVersionWithoutScale
                                                         ? CMHUDTextWnd::kStoredSizeV5
                                                         : CMHUDTextWnd::kStoredSize);
        CMHUDTextWnd text;
        if (!Decode(in, uiVersion, text))
            return BUFail("a HUD window's text record is cut short");
        // Text flags come from two words, the window record's and the text record's. They are
        // added to the current flags, so this call clears none.
        SetFlags(muiFlags | MapFlags(wnd.uiFlags, kWindowTextFlags) |
                 MapFlags(text.uiFlags, kTextFlags));
        HUDTextWndParam param;
        InitParamsText(&param, wnd, text);
        // An existing attribute is updated in place, so loading again neither leaks it nor changes
        // its address.
        if (mpTextAttribute)
            mpTextAttribute->SetWndParams(&param);
        else
            mpTextAttribute = new HUDTextWindow(param, Self());
        return true;
    }
    case kCMChunkType_HUD_2DWindow: {
        LDPayload in = attribute.ReadPayload(stream, CMHUD2DWnd::kStoredSize);
        CMHUD2DWnd wnd2D;
        if (!Decode(in, wnd2D))
            return BUFail("a HUD window's image record is cut short");
        HUD2dWndParam param;
        InitParams2D(&param, wnd, wnd2D);
        if (mp2DAttribute)
            mp2DAttribute->SetWndParams(&param);
        else
            mp2DAttribute = new HUD2DWindow(param, Self());
        return true;
    }
    default: {
        LDPayload in = attribute.ReadPayload(stream, CMHUD3DWnd::kStoredSize);
        CMHUD3DWnd wnd3D;
        if (!Decode(in, wnd3D))
            return BUFail("a HUD window's 3D view record is cut short");
        // These parameters carry the object's CRC instead of a found handle, which is why an
        // existing view takes them through SetWndLoadParams.
        HUD3dWndLoadParam param;
        InitParams3D(&param, wnd, wnd3D);
        if (mp3DAttribute)
            mp3DAttribute->SetWndLoadParams(&param);
        else
            mp3DAttribute = new HUD3DWindow(param, Self());
        return true;
    }
    }
}
