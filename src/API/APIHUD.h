#pragma once

#include "API/APIHUDTypes.h"
#include "API/APITable.h"

#include <cstdarg>

struct BaseArgs;

/// The heads-up display: windows, their images, 3D views and texts, text styles and subtitles, and
/// the HUD 3D objects. A window handle that names nothing makes a setter do nothing and a getter
/// give its default (0xFFFFFFFF for handles and CRCs, 0 or false, 0x7FFFFFFF for a priority);
/// outputs are then left as they are. A setter gives a window the attribute it sets when it has
/// none; a getter reads a plain window's attribute from the default window's.
#define APIHUD_ENTRIES(ENTRY, UNAVAILABLE)                                                         \
    ENTRY(GetParent, HUDWndHandle(HUDWndHandle))                                                   \
    ENTRY(WndGetFlags, u32(HUDWndHandle))                                                          \
    ENTRY(WndAddFlags, void(HUDWndHandle, u32 uiFlags))                                            \
    ENTRY(WndRemoveFlags, void(HUDWndHandle, u32 uiFlags))                                         \
    ENTRY(WndGetPos, void(HUDWndHandle, BURect & pos))                                             \
    ENTRY(WndSetPos, void(HUDWndHandle, const BURect& pos))                                        \
    ENTRY(WndGetClipRect, void(HUDWndHandle, BURect & clip))                                       \
    ENTRY(WndSetClipRect, void(HUDWndHandle, const BURect& clip))                                  \
    ENTRY(WndSetAnchor, void(HUDWndHandle, const HUDAlignment& anchor))                            \
    ENTRY(WndGetAnchor, void(HUDWndHandle, HUDAlignment & anchor))                                 \
    ENTRY(WndSetColors, void(HUDWndHandle, const BUVector4& topLeft, const BUVector4& topRight,    \
                             const BUVector4& bottomLeft, const BUVector4& bottomRight))           \
    ENTRY(WndGetColors, void(HUDWndHandle, BUVector4 * pTopLeft, BUVector4 * pTopRight,            \
                             BUVector4 * pBottomLeft, BUVector4 * pBottomRight))                   \
    ENTRY(WndGetPriority, s32(HUDWndHandle))                                                       \
    ENTRY(WndSetPriority, void(HUDWndHandle, s32 iPriority))                                       \
    ENTRY(TextWndSetText, u32(HUDWndHandle, StringHandle, ...))                                    \
    ENTRY(TextWndSetString, u32(HUDWndHandle, const char* zFormat, ...))                           \
    ENTRY(TextWndSetScale, void(HUDWndHandle, float fScale))                                       \
    ENTRY(TextWndSetMargins, void(HUDWndHandle, const BURect& margins))                            \
    ENTRY(TextWndGetMargins, void(HUDWndHandle, BURect & margins))                                 \
    ENTRY(TextWndGetNbLines, u32(HUDWndHandle))                                                    \
    ENTRY(TextWndSetAlternateColor, void(HUDWndHandle, u32 uiColorId, const BUVector4&))           \
    ENTRY(Wnd2DSetTexture, void(HUDWndHandle, ResourceHandle hTexture, bool bMask))                \
    ENTRY(Wnd2DSetUVs,                                                                             \
          void(HUDWndHandle, const BUVector2* pTopLeft, const BUVector2* pTopRight,                \
               const BUVector2* pBottomRight, const BUVector2* pBottomLeft, bool bMask))           \
    ENTRY(Wnd2DGetUVs, void(HUDWndHandle, BUVector2 * pTopLeft, BUVector2 * pTopRight,             \
                            BUVector2 * pBottomRight, BUVector2 * pBottomLeft, bool bMask))        \
    ENTRY(Wnd2DSetWrap, void(HUDWndHandle, bool bWrap))                                            \
    ENTRY(Wnd3DSetObj, void(HUDWndHandle, GameObjHandle, GetObjParams*))                           \
    ENTRY(Wnd3DSetFOV, void(HUDWndHandle, float fFov))                                             \
    ENTRY(Wnd3DGetFOV, float(HUDWndHandle))                                                        \
    ENTRY(Wnd3DSetScaling, void(HUDWndHandle, float fScale))                                       \
    ENTRY(Wnd3DGetScaling, float(HUDWndHandle))                                                    \
    ENTRY(SpriteSetup, void(HUDWndHandle, u32 uiLayerCount, u32 * puiSpriteCounts))                \
    ENTRY(SpriteGetCount, u32(HUDWndHandle))                                                       \
    ENTRY(SpriteGetCountInLayer, u32(HUDWndHandle, u32 uiLayer))                                   \
    ENTRY(SpriteGetLayerCount, u32(HUDWndHandle))                                                  \
    ENTRY(SpriteCreate, SpriteHandle(HUDWndHandle, u32 uiLayer))                                   \
    ENTRY(SpriteDelete, void(HUDWndHandle, SpriteHandle))                                          \
    ENTRY(SpriteGet, void(HUDWndHandle, HUDSprite * pSprites, u32 uiCount))                        \
    ENTRY(SpriteSet, void(HUDWndHandle, const HUDSprite* pSprites, u32 uiCount))                   \
    ENTRY(DestroyWnd, void(HUDWndHandle))                                                          \
    ENTRY(HitTest, HUDWndHandle(const BUVector2& vPoint, Screens_e))                               \
    ENTRY(WndGetChild, HUDWndHandle(HUDWndHandle))                                                 \
    ENTRY(WndGetSibling, HUDWndHandle(HUDWndHandle))                                               \
    ENTRY(TextWndSetLinesToPrint, void(HUDWndHandle, u32 uiFirstLine, u32 uiLineCount))            \
    ENTRY(TextWndSetFormatedString, void(HUDWndHandle, const char16_t*, u32 uiSize))               \
    ENTRY(TextWndSetTagValue, void(const char16_t* zTag, const char16_t* zValue))                  \
    ENTRY(TextWndSetXYScale, void(HUDWndHandle, float fScaleX, float fScaleY))                     \
    ENTRY(TextWndGetStringWidth, float(HUDWndHandle, const char16_t*))                             \
    ENTRY(TextWndSetFormatedStringWithTag, void(HUDWndHandle, const char16_t*, u32 uiSize))        \
    ENTRY(TextWndGetLineHeight, float(HUDWndHandle))                                               \
    ENTRY(TextWndGetStringWidthUsingWordWrap, float(HUDWndHandle, const char16_t*))                \
    ENTRY(WndSetParent, void(HUDWndHandle hChild, HUDWndHandle hParent))                           \
    ENTRY(WndLeaveParent, void(HUDWndHandle))                                                      \
    ENTRY(TextWndGetAlternateColor, void(HUDWndHandle, u32 uiColorId, BUVector4 & color))          \
    ENTRY(Activate, void(HUDWndHandle, bool bActive))                                              \
    ENTRY(IsActive, bool(HUDWndHandle))                                                            \
    ENTRY(Wnd3DGetObj, GameObjHandle(HUDWndHandle))                                                \
    ENTRY(SubTitleGetSubStringCount, u32(StringHandle))                                            \
    ENTRY(SubTitleGetSubStringTimes,                                                               \
          bool(StringHandle, u32 uiSubString, float* pfStart, float* pfEnd))                       \
    ENTRY(SubTitleWndSetText, u32(HUDWndHandle, StringHandle, u32 uiSubString, ...))               \
    ENTRY(SubTitleSetManager, void(GameObjHandle, GetObjParams*))                                  \
    ENTRY(TextWndGetFormatedString, void(HUDWndHandle, char16_t* pBuffer, u32 uiSize))             \
    ENTRY(TextWndGetXYScale, bool(HUDWndHandle, float* pfScaleX, float* pfScaleY))                 \
    ENTRY(TextWndGetStringHeight, float(HUDWndHandle, const char16_t*))                            \
    ENTRY(Wnd3DGetScreenCoordFrom3d,                                                               \
          void(HUDWndHandle, u32 uiFlags, const BUVector3& vPos, BUVector2& vScreen))              \
    ENTRY(TextWndGetBestScaleToFit,                                                                \
          float(HUDWndHandle, const char16_t*, float fMinScale, float fMaxScale, float fMaxWidth,  \
                float fMaxHeight, u32 uiLineCount))                                                \
    ENTRY(FindHUDWndFromCRC, HUDWndHandle(u32 uiCRC))                                              \
    ENTRY(GetHudCRC, u32(HUDWndHandle))                                                            \
    ENTRY(TextWndSetStyle, void(HUDWndHandle, ResourceHandle hStyle))                              \
    ENTRY(TextWndGetStyle, ResourceHandle(HUDWndHandle))                                           \
    ENTRY(TextWndSetDefaultStyle, void(ResourceHandle hStyle))                                     \
    ENTRY(TextStyleGetScale, void(ResourceHandle hStyle, BUVector2 & vScale))                      \
    ENTRY(TextStyleGetAlignment, void(ResourceHandle hStyle, HUDAlignment & alignment))            \
    ENTRY(TextStyleGetShadowOffset, void(ResourceHandle hStyle, BUVector2 & vOffset))              \
    ENTRY(TextStyleGetShadowColor, void(ResourceHandle hStyle, BUVector4 & color))                 \
    ENTRY(TextStyleGetColor, void(ResourceHandle hStyle, BUVector4 & color))                       \
    ENTRY(TextWndSetTextVA, u32(HUDWndHandle, StringHandle, std::va_list* pArgs))                  \
    ENTRY(TextWndSetStringVA, u32(HUDWndHandle, const char* zFormat, std::va_list* pArgs))         \
    ENTRY(SubTitleWndSetTextVA,                                                                    \
          u32(HUDWndHandle, StringHandle, u32 uiSubString, std::va_list* pArgs))                   \
    ENTRY(WndGetRotation, float(HUDWndHandle))                                                     \
    ENTRY(WndSetRotation, void(HUDWndHandle, float fRadians))                                      \
    ENTRY(FindStringFromCRC, StringHandle(u32 uiCRC))                                              \
    ENTRY(WndExists, bool(HUDWndHandle, bool* pbHas2D, bool* pbHas3D, bool* pbHasText))            \
    ENTRY(WndGetParam,                                                                             \
          bool(HUDWndHandle, HUDWndParam*, HUD2dWndParam*, HUD3dWndParam*, HUDTextWndParam*))      \
    ENTRY(WndSetParam, bool(HUDWndHandle, const HUDWndParam*, const HUD2dWndParam*,                \
                            const HUD3dWndParam*, const HUDTextWndParam*))                         \
    ENTRY(CopyWnd, HUDWndHandle(HUDWndHandle))                                                     \
    ENTRY(GetChildHandleFromSourceCRC, HUDWndHandle(HUDWndHandle, u32 uiCRC))                      \
    ENTRY(LoadUsedResourcesDiscardableData, void(HUDWndHandle))                                    \
    ENTRY(UnloadUsedResourcesDiscardableData, void(HUDWndHandle))                                  \
    ENTRY(IsUsedResourcesDiscardableDataLoaded, bool(HUDWndHandle))                                \
    ENTRY(Wnd3DRemoveObj, void(HUDWndHandle, GameObjHandle, GetObjParams*))                        \
    ENTRY(GetParamBlock, BaseArgs**(HUDWndHandle, u32 uiIndex))                                    \
    ENTRY(GetParamBlockCount, u32(HUDWndHandle))                                                   \
    ENTRY(FindParamBlockIndexFromCRC, u32(HUDWndHandle, u32 uiTypeCRC))                            \
    ENTRY(CreateWnd, HUDWndHandle(HUDWndHandle hParent, u32 uiPriority))                           \
    ENTRY(Wnd2DGetTexture, ResourceHandle(HUDWndHandle, bool bMask))                               \
    ENTRY(FindHUD3DObjFromCRC, HUD3DObjHandle(u32 uiCRC))                                          \
    ENTRY(GetHUD3DObjCRC, u32(HUD3DObjHandle))                                                     \
    ENTRY(ActivateHUD3DObjInHUD, bool(HUD3DObjHandle, Screens_e))                                  \
    ENTRY(ActivateHUD3DObjInGame, bool(HUD3DObjHandle, u32 uiRenderCamMask))                       \
    ENTRY(DeactivateHUD3DObj, void(HUD3DObjHandle))                                                \
    ENTRY(GetHUD3DRootObj, GameObjHandle(HUD3DObjHandle))                                          \
    ENTRY(GetHUD3DParamBlock, BaseArgs**(HUD3DObjHandle, u32 uiIndex))                             \
    ENTRY(GetHUD3DParamBlockCount, u32(HUD3DObjHandle))                                            \
    ENTRY(FindHUD3DParamBlockIndexFromCRC, u32(HUD3DObjHandle, u32 uiTypeCRC))                     \
    ENTRY(ShowHUD3DObj, void(HUD3DObjHandle))                                                      \
    ENTRY(HideHUD3DObj, void(HUD3DObjHandle))                                                      \
    ENTRY(IsHUD3DObjVisible, bool(HUD3DObjHandle))                                                 \
    ENTRY(PauseHUD3DObj, void(HUD3DObjHandle, bool bPause))                                        \
    ENTRY(IsHUD3DObjectPaused, bool(HUD3DObjHandle))                                               \
    ENTRY(CopyHUD3DObj, HUD3DObjHandle(HUD3DObjHandle))                                            \
    ENTRY(TextStyleGetLineHeightScale, float(ResourceHandle hStyle))                               \
    ENTRY(TextStyleSetLineHeightScale, void(ResourceHandle hStyle, float fScale))                  \
    ENTRY(CalculateComponentCRC, u32(const char* zName))                                           \
    ENTRY(FindComponent, GameObjHandle(HUD3DObjHandle, u32 uiComponentCRC))                        \
    ENTRY(HUD3DObjHitTestEnable, void(HUD3DObjHandle, GameObjHandle, u32))                         \
    ENTRY(HUD3DObjHitTestDisable, void(HUD3DObjHandle))                                            \
    ENTRY(HUD3DObjHitTestSetPosition,                                                              \
          void(HUD3DObjHandle, const BUVector2& vPosition, const BUVector2* pvViewportSize))       \
    ENTRY(HUD3DObjGetOwner, HUD3DObjHandle(GameObjHandle, GetObjParams*))                          \
    ENTRY(IsHUD3DObjInHUD, bool(HUD3DObjHandle))                                                   \
    ENTRY(GetHUD3DObjCamera, GameObjHandle(HUD3DObjHandle))                                        \
    ENTRY(GetHUD3DObjScreen, Screens_e(HUD3DObjHandle))                                            \
    ENTRY(SetHUD3DObjScreen, void(HUD3DObjHandle, Screens_e))                                      \
    ENTRY(GetHUD3DObjHandleCount, u32())                                                           \
    ENTRY(GetHUD3DObjHandles, u32(HUD3DObjHandle* pHandles, u32 uiCapacity))                       \
    ENTRY(WndGetScreen, Screens_e(HUDWndHandle))                                                   \
    ENTRY(WndSetDebugName, void(HUDWndHandle, const char* zName))                                  \
    ENTRY(WndGetDebugName, const char*(HUDWndHandle))                                              \
    ENTRY(SetHUD3DObjRenderCamMask, void(HUD3DObjHandle, u32 uiMask))                              \
    ENTRY(WndGetSourceCRC, u32(HUDWndHandle))                                                      \
    ENTRY(WndGetAbsolutePos, void(HUDWndHandle, BURect & pos))                                     \
    ENTRY(TextWndSetTagValueForContext,                                                            \
          void(const char16_t* zTag, const char16_t* zValue, u8 uiContext))                        \
    ENTRY(TextWndSetTagContext, void(HUDWndHandle, u8 uiContext))                                  \
    ENTRY(TextWndGetTagContext, u8(HUDWndHandle))                                                  \
    ENTRY(RefreshHUDAbsolutePosition, void(HUDWndHandle))
API_DECLARE_TABLE(APIHUD, 134);
