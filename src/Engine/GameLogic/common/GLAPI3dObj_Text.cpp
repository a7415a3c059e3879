// The 3D-object entries on the texts of materials. Each works on the materials of geometry slot 0,
// as the object's own record of a material keeps them; instances have none.

#include "Engine/GameLogic/common/GLAPI3dObj.h"

#include "Engine/GameLogic/common/GLAPIResolve.h"
#include "Engine/GameObj/GO3dObj.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/Materials/GRMaterial.h"
#include "Engine/Graphics/Materials/GRMaterialInfo.h"
#include "Engine/Hud/HUDTxtMgr.h"
#include "Engine/Hud/Text3DInfo.h"
#include "Engine/Memory/MMWorkBuffer.h"
#include "Engine/Resources/RZGeometry.h"
#include "Engine/Resources/RZTextStyle.h"

namespace {

// Most entries here take it as a request to do nothing, but MaterialResetText takes it as every
// material.
constexpr u32 kNoMaterial = 0xFFFFFFFF;
// Has the same value as kNoMaterial but applies to the geometry index of MaterialResetText.
constexpr u32 kAllSlots = 0xFFFFFFFF;

/// A material of a loaded slot that carries text, and the object's record of it.
struct MaterialText {
    // Both pointers are set together or not at all, so testing pInfo is enough to know that
    // pMaterial can be used.
    GRMaterial* pMaterial = nullptr;
    GeomMaterialInfo* pInfo = nullptr;

    explicit operator bool() const { return pInfo != nullptr; }
    // Call this and Text() only after the bool test, since both follow pointers that are null in
    // an empty result.
    [[nodiscard]] const MaterialText3DInfo* Settings() const { return pMaterial->GetTextInfo(); }
    /// The text, made when there is none. The graphics manager knows of it from then on, so that
    /// a change of language shows it in the new one, as it does an environment's.
    Text3DInfo& Text() const
    {
        // Creation and registration happen once for a record; later calls return the same text. It
        // is const because it changes the record pointed at, not this pair of pointers.
        if (!pInfo->pText3DInfo) {
            pInfo->pText3DInfo = new Text3DInfo;
            gpGraphicsMgrPtr->AddEnvText3DInfo(pInfo->pText3DInfo);
        }
        return *pInfo->pText3DInfo;
    }
};

// Gives an empty result if any link is missing: the geometry, its loaded state, the material, its
// text settings or the object's record. Callers therefore need just one test.
MaterialText FindMaterialText(GO3dObj& obj, u32 uiMatId, u32 uiGeomId = 0)
{
    const RZGeometry* pGeometry = obj.GetGeometry(uiGeomId);
    // The range check also turns away kNoMaterial, because 0xFFFFFFFF is never below a u32 count.
    // The opacity entries depend on this, as they make no check of their own.
    if (!pGeometry || !pGeometry->IsResLoaded(false) || uiMatId >= pGeometry->GetNbMaterials())
        return {};
    GRMaterial* pMaterial = pGeometry->GetMaterial(uiMatId);
    if (!pMaterial || !pMaterial->GetTextInfo())
        return {};
    GeomMaterialInfo* pInfo = obj.GetMaterialInfo(uiMatId, uiGeomId);
    return pInfo ? MaterialText{pMaterial, pInfo} : MaterialText{};
}

/// The text the material shows now, if it has one.
Text3DInfo* ShownText(GO3dObj& obj, u32 uiMatId)
{
    // Never creates a text, in contrast to MaterialText::Text(), so getters and property setters
    // that go through here leave a material without text as it was.
    const MaterialText text = FindMaterialText(obj, uiMatId);
    return text ? text.pInfo->pText3DInfo : nullptr;
}

/// How large a string would be on the material, as fractions of its text rectangle.
BUVector2 MeasureOnMaterial(GameObjHandle hObj, GetObjParams* pParams, u32 uiMatId,
                            const char16_t* pString)
{
    // A measurement concerns a single object, hence the resolve instead of a walk over the
    // matches.
    GO3dObj* pObj = uiMatId != kNoMaterial ? GLAPIResolveObj<GO3dObj>(hObj, pParams) : nullptr;
    const MaterialText text = pObj ? FindMaterialText(*pObj, uiMatId) : MaterialText{};
    // A text must already exist even when the caller passes a string, because the layout below is
    // filled from it.
    const Text3DInfo* pText = text ? text.pInfo->pText3DInfo : nullptr;
    if (!pText)
        return {0.0f, 0.0f};
    // A null string asks for the size of the text shown now. If that is empty too, the result is
    // zero in both directions.
    if (!pString)
        pString = pText->pString.IsEmpty() ? nullptr : pText->pString.data();
    if (!pString)
        return {0.0f, 0.0f};

    TextInfo info;
    HUDTxtMgr::FillTextInfoFromMaterial(info, pText, text.Settings());
    // ComputeText writes its records here, so the size comes from the character count of the same
    // string. The records are scratch; only the count and the two extents are used afterwards.
    MMAutoWorkBuffer<u8> records(HUDRenderBufferSize(HUDTxtMgr::GetStringNbCharsOut(pString)));
    u32 uiCount = 0;
    float fHeight = 0.0f, fWidth = 0.0f;
    HUDTxtMgr::ComputeText(records.data(), pString, uiCount, &info, fHeight, fWidth);
    // A rectangle with no width or height would lead to a division by zero below.
    if (uiCount == 0 || info.Pos.w == 0.0f || info.Pos.h == 0.0f)
        return {0.0f, 0.0f};
    // A width of 50 in a rectangle 200 wide gives 0.25. The fractions are not clamped, so 300 in
    // the same rectangle gives 1.5, which tells the caller that the string overflows.
    return {fWidth / info.Pos.w, fHeight / info.Pos.h};
}

} // namespace

void GLAPI3dObj::MaterialSetText(GameObjHandle hObj, GetObjParams* pParams, u32 uiMatId,
                                 StringHandle hText, ...)
{
    // Leaving before va_start means that this path owes no va_end.
    if (uiMatId == kNoMaterial || hText == kStringHandleInvalid)
        return;
    va_list args;
    va_start(args, hText);
    // Each match reads the arguments from the start.
    GLAPIForEachObj<GO3dObj>(hObj, pParams, [&](GO3dObj& obj) {
        // Text() creates the text on first use, so this entry also works on a material that has
        // shown none yet.
        if (const MaterialText text = FindMaterialText(obj, uiMatId))
            HUDTxtMgr::SetTextInfoV(&text.Text(), hText, false, args);
    });
    va_end(args);
}

// Takes the finished string instead of a string handle with arguments, and like MaterialSetText
// makes the text if there is none.
void GLAPI3dObj::MaterialSetFormatedText(GameObjHandle hObj, GetObjParams* pParams, u32 uiMatId,
                                         const char16_t* pText)
{
    if (uiMatId == kNoMaterial)
        return;
    GLAPIForEachObj<GO3dObj>(hObj, pParams, [&](GO3dObj& obj) {
        if (const MaterialText text = FindMaterialText(obj, uiMatId)) {
            Text3DInfo* pInfo = &text.Text();
            HUDTxtMgr::SetFormatedTextInfo(pInfo, pText);
        }
    });
}

// Copies from the first match. When there is nothing to copy, the buffer is not even terminated,
// so the caller should set its first character to 0 beforehand.
void GLAPI3dObj::MaterialGetText(GameObjHandle hObj, GetObjParams* pParams, u32 uiMatId,
                                 char16_t* pText, u32 uiCapacity)
{
    if (uiMatId == kNoMaterial || uiCapacity == 0 || !pText)
        return;
    GO3dObj* pObj = GLAPIResolveObj<GO3dObj>(hObj, pParams);
    const Text3DInfo* pShown = pObj ? ShownText(*pObj, uiMatId) : nullptr;
    if (!pShown || pShown->pString.IsEmpty())
        return;
    const char16_t* pSource = pShown->pString.data();
    u32 n = 0;
    // One place is kept for the terminator. With a capacity of 4, HELLO is cut to HEL plus the 0;
    // with a capacity of 1, only the 0 is written.
    for (; n + 1 < uiCapacity && pSource[n] != 0; ++n)
        pText[n] = pSource[n];
    pText[n] = 0;
}

// The geometry index comes before the material index here. Both can be wildcards: kAllSlots with
// material 2 resets material 2 in every slot, and a slot number with kNoMaterial resets all the
// materials of that slot.
void GLAPI3dObj::MaterialResetText(GameObjHandle hObj, GetObjParams* pParams, u32 uiGeomId,
                                   u32 uiMatId)
{
    const auto reset = [](GO3dObj& obj, u32 uiGeom, u32 uiMat) {
        const MaterialText text = FindMaterialText(obj, uiMat, uiGeom);
        // A material with no authored text is skipped before Text() is called, so the reset does
        // not make an empty text for it.
        if (!text || !text.pMaterial->mpText3D)
            return;
        // The authored string has no arguments for its placeholders.
        HUDTextArgs none;
        HUDTxtMgr::SetTextInfo(&text.Text(), text.pMaterial->mpText3D->uiStringID, false, none);
    };
    GLAPIForEachObj<GO3dObj>(hObj, pParams, [&](GO3dObj& obj) {
        const u32 uiSlots = obj.GetGeomCount();
        for (u32 uiGeom = 0; uiGeom < uiSlots; ++uiGeom) {
            if (uiGeomId != kAllSlots && uiGeom != uiGeomId)
                continue;
            const RZGeometry* pGeometry = obj.GetGeometry(uiGeom);
            // An empty slot counts as having no materials, which lets the loop pass over it.
            const u32 uiMaterials = pGeometry ? pGeometry->GetNbMaterials() : 0;
            for (u32 uiMat = 0; uiMat < uiMaterials; ++uiMat) {
                if (uiMatId == kNoMaterial || uiMat == uiMatId)
                    reset(obj, uiGeom, uiMat);
            }
        }
    });
}

// The style goes to the material that the object returns, not to the Text3DInfo, so it can be set
// before any text exists.
void GLAPI3dObj::MaterialSetTextStyle(GameObjHandle hObj, GetObjParams* pParams, u32 uiMatId,
                                      ResourceHandle hStyle)
{
    if (uiMatId == kNoMaterial)
        return;
    GLAPIForEachObj<GO3dObj>(hObj, pParams, [&](GO3dObj& obj) {
        if (GRMaterial* pMaterial = obj.GetMaterial(uiMatId, 0))
            pMaterial->SetTextStyle(hStyle);
    });
}

ResourceHandle GLAPI3dObj::MaterialGetTextStyle(GameObjHandle hObj, GetObjParams* pParams,
                                                u32 uiMatId)
{
    const GO3dObj* pObj =
        uiMatId != kNoMaterial ? GLAPIResolveObj<GO3dObj>(hObj, pParams) : nullptr;
    const GRMaterial* pMaterial = pObj ? pObj->GetMaterial(uiMatId, 0) : nullptr;
    const MaterialText3DInfo* pSettings = pMaterial ? pMaterial->GetTextInfo() : nullptr;
    // No object, no material, no text settings and no style all give the invalid handle.
    return pSettings && pSettings->pStyle ? pSettings->pStyle->GetHandle() : kResourceHandleInvalid;
}

void GLAPI3dObj::MaterialSetTextAlternateColor(GameObjHandle hObj, GetObjParams* pParams,
                                               u32 uiMatId, u32 uiColorID, const BUVector4& vColor)
{
    // The second test guards the index into AlternateColors in the loop below.
    if (uiMatId == kNoMaterial || uiColorID >= Text3DInfo::kAlternateColorCount)
        return;
    // Going to packed RGBA and back rounds the colour to what that format can hold. It is done
    // once, so all matches receive the same value.
    const BUVector4 vQuantised = ColorFromRGBA(vColor.ToRGBA());
    GLAPIForEachObj<GO3dObj>(hObj, pParams, [&](GO3dObj& obj) {
        if (Text3DInfo* pText = ShownText(obj, uiMatId))
            pText->AlternateColors[uiColorID] = vQuantised;
    });
}

void GLAPI3dObj::MaterialGetTextAlternateColor(GameObjHandle hObj, GetObjParams* pParams,
                                               u32 uiMatId, u32 uiColorID, BUVector4& vColor)
{
    if (uiMatId == kNoMaterial || uiColorID >= Text3DInfo::kAlternateColorCount)
        return;
    GO3dObj* pObj = GLAPIResolveObj<GO3dObj>(hObj, pParams);
    // The same rounding as in the setter is applied on the way out. vColor keeps the caller's
    // value when the material shows no text.
    if (const Text3DInfo* pText = pObj ? ShownText(*pObj, uiMatId) : nullptr)
        vColor = ColorFromRGBA(pText->AlternateColors[uiColorID].ToRGBA());
}

BUVector2 GLAPI3dObj::MaterialGetTextStringDimensions(GameObjHandle hObj, GetObjParams* pParams,
                                                      u32 uiMatId, const char16_t* pString)
{
    return MeasureOnMaterial(hObj, pParams, uiMatId, pString);
}

float GLAPI3dObj::MaterialGetTextStringWidth(GameObjHandle hObj, GetObjParams* pParams, u32 uiMatId,
                                             const char16_t* pString)
{
    // Runs the whole measurement and keeps one component. A caller that needs both sizes does the
    // work once with MaterialGetTextStringDimensions.
    return MeasureOnMaterial(hObj, pParams, uiMatId, pString).x;
}

float GLAPI3dObj::MaterialGetTextStringHeight(GameObjHandle hObj, GetObjParams* pParams,
                                              u32 uiMatId, const char16_t* pString)
{
    return MeasureOnMaterial(hObj, pParams, uiMatId, pString).y;
}

namespace {

/// A value of the first match's text; `fDefault` without one.
template <class Get>
float ReadText(GameObjHandle hObj, GetObjParams* pParams, u32 uiMatId, float fDefault, Get get)
{
    // Looks at one object, and get runs only when a text exists, so it can use its reference
    // without a check.
    GO3dObj* pObj = GLAPIResolveObj<GO3dObj>(hObj, pParams);
    const Text3DInfo* pText = pObj ? ShownText(*pObj, uiMatId) : nullptr;
    return pText ? get(*pText) : fDefault;
}

// Applies set to the matches that already have a text and skips the others. The value is not
// remembered for them, so the text must be set before its offset or opacity.
template <class Set>
void WriteText(GameObjHandle hObj, GetObjParams* pParams, u32 uiMatId, Set set)
{
    GLAPIForEachObj<GO3dObj>(hObj, pParams, [&](GO3dObj& obj) {
        if (Text3DInfo* pText = ShownText(obj, uiMatId))
            set(*pText);
    });
}

} // namespace

float GLAPI3dObj::MaterialGetTextOffsetX(GameObjHandle hObj, GetObjParams* pParams, u32 uiMatId)
{
    if (uiMatId == kNoMaterial)
        return 0.0f;
    return ReadText(hObj, pParams, uiMatId, 0.0f, [](const Text3DInfo& t) { return t.fOffsetX; });
}

void GLAPI3dObj::MaterialSetTextOffsetX(GameObjHandle hObj, GetObjParams* pParams, u32 uiMatId,
                                        float fOffset)
{
    if (uiMatId != kNoMaterial)
        WriteText(hObj, pParams, uiMatId, [=](Text3DInfo& t) { t.fOffsetX = fOffset; });
}

float GLAPI3dObj::MaterialGetTextOffsetY(GameObjHandle hObj, GetObjParams* pParams, u32 uiMatId)
{
    if (uiMatId == kNoMaterial)
        return 0.0f;
    return ReadText(hObj, pParams, uiMatId, 0.0f, [](const Text3DInfo& t) { return t.fOffsetY; });
}

void GLAPI3dObj::MaterialSetTextOffsetY(GameObjHandle hObj, GetObjParams* pParams, u32 uiMatId,
                                        float fOffset)
{
    if (uiMatId != kNoMaterial)
        WriteText(hObj, pParams, uiMatId, [=](Text3DInfo& t) { t.fOffsetY = fOffset; });
}

float GLAPI3dObj::MaterialGetTextOpacity(GameObjHandle hObj, GetObjParams* pParams, u32 uiMatId)
{
    // The default is 1, unlike the 0 of the offsets, so a material without a text reads as fully
    // opaque.
    return ReadText(hObj, pParams, uiMatId, 1.0f,
                    [](const Text3DInfo& t) { return t.fTextOpacity; });
}

void GLAPI3dObj::MaterialSetTextOpacity(GameObjHandle hObj, GetObjParams* pParams, u32 uiMatId,
                                        float fOpacity)
{
    WriteText(hObj, pParams, uiMatId, [=](Text3DInfo& t) { t.fTextOpacity = fOpacity; });
}

// Wraps the variadic arguments for MaterialSetTextSubTitleVA, which takes them by pointer, and
// closes them once it has returned.
u32 GLAPI3dObj::MaterialSetTextSubTitle(GameObjHandle hObj, GetObjParams* pParams, u32 uiMatId,
                                        StringHandle hText, u32 uiSubString, ...)
{
    va_list args;
    va_start(args, uiSubString);
    const u32 uiLength =
        MaterialSetTextSubTitleVA(hObj, pParams, uiMatId, hText, uiSubString, &args);
    va_end(args);
    return uiLength;
}

// Acts on the first match alone, whereas MaterialSetText visits them all. That way the arguments
// are read once and there is one length to return.
u32 GLAPI3dObj::MaterialSetTextSubTitleVA(GameObjHandle hObj, GetObjParams* pParams, u32 uiMatId,
                                          StringHandle hText, u32 uiSubString, std::va_list* pArgs)
{
    if (uiMatId == kNoMaterial)
        return 0;
    GO3dObj* pObj = GLAPIResolveObj<GO3dObj>(hObj, pParams);
    if (!pObj)
        return 0;
    // Room for the longest text the manager deals with, taken for the duration of this call.
    MMAutoWorkBuffer<char16_t> block(HUDTxtMgr::kMaxTextLength);
    HUDTextArgs args(pArgs);
    // Formatting comes before the material is looked up, so the length is returned even if the
    // material carries no text. A result of 0 without formatting means that there was no material
    // index or no object.
    const u32 uiLength =
        HUDTxtMgr::FormatTextID(block.data(), hText, uiSubString, false, false, 0, args, nullptr);
    if (const MaterialText text = FindMaterialText(*pObj, uiMatId)) {
        Text3DInfo* pInfo = &text.Text();
        HUDTxtMgr::SetFormatedTextInfo(pInfo, block.data());
    }
    return uiLength;
}
