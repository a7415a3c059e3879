#pragma once

#include "API/APIHUDTypes.h"
#include "API/APITable.h"

#include <cstdarg>

struct BaseArgs;

/// The heads-up display: windows, their images, 3D views and texts, text styles and subtitles, and
/// the HUD 3D objects. A window handle that names nothing makes a setter do nothing and a getter
/// give its default (0xFFFFFFFF for handles and CRCs, 0 or false, 0x7FFFFFFF for a priority);
/// outputs are then left as they are. A setter gives a window the attribute it sets when it has
/// none; a getter reads a plain window's attribute from the default window's. A text style's
/// getter leaves its output as it is when the handle names no style, and its setter does nothing.
#define APIHUD_ENTRIES(ENTRY, UNAVAILABLE)                                                         \
    /* Its parent; the invalid handle for a root. */                                               \
    ENTRY(GetParent, HUDWndHandle(HUDWndHandle))                                                   \
    /* Its flags. */                                                                               \
    ENTRY(WndGetFlags, HUDWndFlags_e(HUDWndHandle))                                                \
    /* Sets these flags; the run-time flag stays as it is. */                                      \
    ENTRY(WndAddFlags, void(HUDWndHandle, HUDWndFlags_e uiFlags))                                  \
    /* Clears these flags; the run-time flag stays as it is. */                                    \
    ENTRY(WndRemoveFlags, void(HUDWndHandle, HUDWndFlags_e uiFlags))                               \
    /* Its place, in fractions of its parent, as last set. */                                      \
    ENTRY(WndGetPos, void(HUDWndHandle, BURect & pos))                                             \
    /* Moves it, in fractions of its parent; a new size lays its text out again. */                \
    ENTRY(WndSetPos, void(HUDWndHandle, const BURect& pos))                                        \
    /* Its clip rectangle, in fractions, or in pixels with flag 0x2. */                            \
    ENTRY(WndGetClipRect, void(HUDWndHandle, BURect & clip))                                       \
    /* Sets its clip rectangle, in the units of WndGetClipRect. */                                 \
    ENTRY(WndSetClipRect, void(HUDWndHandle, const BURect& clip))                                  \
    /* Which of its points its position places. */                                                 \
    ENTRY(WndSetAnchor, void(HUDWndHandle, const HUDAlignment& anchor))                            \
    /* Which of its points its position places. */                                                 \
    ENTRY(WndGetAnchor, void(HUDWndHandle, HUDAlignment & anchor))                                 \
    /* Its corner colours, RGBA from 0 to 1, then those of its descendants that inherit. */        \
    ENTRY(WndSetColors, void(HUDWndHandle, const BUVector4& topLeft, const BUVector4& topRight,    \
                             const BUVector4& bottomLeft, const BUVector4& bottomRight))           \
    /* Its corner colours in the order WndSetColors takes them; any output may be null. */         \
    ENTRY(WndGetColors, void(HUDWndHandle, BUVector4 * pTopLeft, BUVector4 * pTopRight,            \
                             BUVector4 * pBottomLeft, BUVector4 * pBottomRight))                   \
    /* Its drawing order among its siblings: lower draws first, under the others. */               \
    ENTRY(WndGetPriority, s32(HUDWndHandle))                                                       \
    /* Moves it among its siblings; an equal priority goes after those already there. */           \
    ENTRY(WndSetPriority, void(HUDWndHandle, s32 iPriority))                                       \
    /* Shows the localised string with its placeholders filled from the further arguments;         \
     * returns the length in units. */                                                             \
    ENTRY(TextWndSetText, u32(HUDWndHandle, StringHandle, ...))                                    \
    /* Shows text formatted printf-style from a UTF-8 format; returns the length in units. */      \
    ENTRY(TextWndSetString, u32(HUDWndHandle, const char* zFormat, ...))                           \
    /* Scales its text by the same factor both ways (0: the style's) and lays it out again. */     \
    ENTRY(TextWndSetScale, void(HUDWndHandle, float fScale))                                       \
    /* Its text's margins, in fractions of its size: left, top, right, bottom. */                  \
    ENTRY(TextWndSetMargins, void(HUDWndHandle, const BURect& margins))                            \
    /* Its text's margins, in fractions of its size. */                                            \
    ENTRY(TextWndGetMargins, void(HUDWndHandle, BURect & margins))                                 \
    /* The lines its text takes as laid out now. */                                                \
    ENTRY(TextWndGetNbLines, u32(HUDWndHandle))                                                    \
    /* The colour (0 to 1, kept to 8 bits) that colour code uiColorId of its text selects; ids 4   \
     * and above are ignored. */                                                                   \
    ENTRY(TextWndSetAlternateColor, void(HUDWndHandle, u32 uiColorId, const BUVector4&))           \
    /* Its image or, with bMask, its mask; an invalid handle leaves none. */                       \
    ENTRY(Wnd2DSetTexture, void(HUDWndHandle, ResourceHandle hTexture, bool bMask))                \
    /* The texture coordinates of the corners given (each may be null), of the image or the mask.  \
     */                                                                                            \
    ENTRY(Wnd2DSetUVs,                                                                             \
          void(HUDWndHandle, const BUVector2* pTopLeft, const BUVector2* pTopRight,                \
               const BUVector2* pBottomRight, const BUVector2* pBottomLeft, bool bMask))           \
    /* The texture coordinates of its image's or mask's corners; any output may be null. */        \
    ENTRY(Wnd2DGetUVs, void(HUDWndHandle, BUVector2 * pTopLeft, BUVector2 * pTopRight,             \
                            BUVector2 * pBottomRight, BUVector2 * pBottomLeft, bool bMask))        \
    /* Whether its image repeats beyond texture coordinates 0 to 1. */                             \
    ENTRY(Wnd2DSetWrap, void(HUDWndHandle, bool bWrap))                                            \
    /* The game object that its 3D view shows. */                                                  \
    ENTRY(Wnd3DSetObj, void(HUDWndHandle, GameObjHandle, GetObjParams*))                           \
    /* Its 3D view's field of view, in radians. */                                                 \
    ENTRY(Wnd3DSetFOV, void(HUDWndHandle, float fFov))                                             \
    /* Its 3D view's field of view, in radians. */                                                 \
    ENTRY(Wnd3DGetFOV, float(HUDWndHandle))                                                        \
    /* Scales the object of its 3D view by this on every axis. */                                  \
    ENTRY(Wnd3DSetScaling, void(HUDWndHandle, float fScale))                                       \
    /* How much its 3D view scales its object. */                                                  \
    ENTRY(Wnd3DGetScaling, float(HUDWndHandle))                                                    \
    /* Gives its image uiLayerCount layers of sprites, puiSpriteCounts[i] in layer i; all unused.  \
     */                                                                                            \
    ENTRY(SpriteSetup, void(HUDWndHandle, u32 uiLayerCount, u32 * puiSpriteCounts))                \
    /* Its sprites, in all layers, used or not. */                                                 \
    ENTRY(SpriteGetCount, u32(HUDWndHandle))                                                       \
    /* The sprites of that layer; 0 beyond the last layer. */                                      \
    ENTRY(SpriteGetCountInLayer, u32(HUDWndHandle, u32 uiLayer))                                   \
    /* Its layers of sprites. */                                                                   \
    ENTRY(SpriteGetLayerCount, u32(HUDWndHandle))                                                  \
    /* Takes the first unused sprite of the layer, cleared; the invalid handle when the layer is   \
     * full or missing. */                                                                         \
    ENTRY(SpriteCreate, SpriteHandle(HUDWndHandle, u32 uiLayer))                                   \
    /* Gives the sprite back to its layer. */                                                      \
    ENTRY(SpriteDelete, void(HUDWndHandle, SpriteHandle))                                          \
    /* Copies out its first uiCount sprites, in layer order. */                                    \
    ENTRY(SpriteGet, void(HUDWndHandle, HUDSprite * pSprites, u32 uiCount))                        \
    /* Replaces its first uiCount sprites; flag 0x2 of a sprite draws it, flags 0 hide it. */      \
    ENTRY(SpriteSet, void(HUDWndHandle, const HUDSprite* pSprites, u32 uiCount))                   \
    /* Destroys a window made at run time, with its run-time descendants; a package's own windows  \
     * stay. */                                                                                    \
    ENTRY(DestroyWnd, void(HUDWndHandle))                                                          \
    /* The topmost window with the hit-test flag drawn at the point, in fractions of the screen;   \
     * or the invalid handle. */                                                                   \
    ENTRY(HitTest, HUDWndHandle(const BUVector2& vPoint, Screens_e))                               \
    /* Its first child, the one drawn first; or the invalid handle. */                             \
    ENTRY(WndGetChild, HUDWndHandle(HUDWndHandle))                                                 \
    /* The next child of its parent; or the invalid handle. */                                     \
    ENTRY(WndGetSibling, HUDWndHandle(HUDWndHandle))                                               \
    /* Draws only uiLineCount lines of its text, from line uiFirstLine (counting from 0). */       \
    ENTRY(TextWndSetLinesToPrint, void(HUDWndHandle, u32 uiFirstLine, u32 uiLineCount))            \
    /* Shows the text as it stands, without placeholders or tags; the size is not read. */         \
    ENTRY(TextWndSetFormatedString, void(HUDWndHandle, const char16_t*, u32 uiSize))               \
    /* The value that tag zTag stands for in context 0; a 128th name is refused. */                \
    ENTRY(TextWndSetTagValue, void(const char16_t* zTag, const char16_t* zValue))                  \
    /* Scales its text on each axis (0: the style's); the text is laid out again at its next       \
     * change. */                                                                                  \
    ENTRY(TextWndSetXYScale, void(HUDWndHandle, float fScaleX, float fScaleY))                     \
    /* The width the text would take on one line in this window, in widths of its text's box. */   \
    ENTRY(TextWndGetStringWidth, float(HUDWndHandle, const char16_t*))                             \
    /* Shows the first uiSize units of the text (all when 0) with its tags replaced. */            \
    ENTRY(TextWndSetFormatedStringWithTag, void(HUDWndHandle, const char16_t*, u32 uiSize))        \
    /* The height of one line of its text, in heights of its text's box. */                        \
    ENTRY(TextWndGetLineHeight, float(HUDWndHandle))                                               \
    /* The width of the widest line the text would take, wrapped in this window, in widths of its  \
     * text's box. */                                                                              \
    ENTRY(TextWndGetStringWidthUsingWordWrap, float(HUDWndHandle, const char16_t*))                \
    /* Moves the child under the parent, by priority; a window never goes under its own            \
     * descendant. */                                                                              \
    ENTRY(WndSetParent, void(HUDWndHandle hChild, HUDWndHandle hParent))                           \
    /* Takes it out of the tree; it is drawn no more until it has a parent again. */               \
    ENTRY(WndLeaveParent, void(HUDWndHandle))                                                      \
    /* The colour of colour code uiColorId, 0 to 1; ids 4 and above leave it as it is. */          \
    ENTRY(TextWndGetAlternateColor, void(HUDWndHandle, u32 uiColorId, BUVector4 & color))          \
    /* Shows or hides it (flag 0x1); its other flags stay. */                                      \
    ENTRY(Activate, void(HUDWndHandle, bool bActive))                                              \
    /* Whether it is shown and its package active. */                                              \
    ENTRY(IsActive, bool(HUDWndHandle))                                                            \
    /* The game object its 3D view shows. */                                                       \
    ENTRY(Wnd3DGetObj, GameObjHandle(HUDWndHandle))                                                \
    /* The timed lines of a subtitle string, a voice line's or a string table's. */                \
    ENTRY(SubTitleGetSubStringCount, u32(StringHandle))                                            \
    /* Seconds into the voice at which that line starts and ends (0 and 0 when none); either       \
     * output may be null. */                                                                      \
    ENTRY(SubTitleGetSubStringTimes,                                                               \
          bool(StringHandle, u32 uiSubString, float* pfStart, float* pfEnd))                       \
    /* Shows one line of a subtitle string, its placeholders filled from the further arguments;    \
     * returns its length. */                                                                      \
    ENTRY(SubTitleWndSetText, u32(HUDWndHandle, StringHandle, u32 uiSubString, ...))               \
    /* The game object told by message 59 when a subtitled voice or movie starts; none keeps the   \
     * last. */                                                                                    \
    ENTRY(SubTitleSetManager, void(GameObjHandle, GetObjParams*))                                  \
    /* Copies its text, terminated, into pBuffer of uiSize units. */                               \
    ENTRY(TextWndGetFormatedString, void(HUDWndHandle, char16_t* pBuffer, u32 uiSize))             \
    /* Its text's scale on each axis, the style's where its own is 0; false without a window. */   \
    ENTRY(TextWndGetXYScale, bool(HUDWndHandle, float* pfScaleX, float* pfScaleY))                 \
    /* The height the text would take, wrapped in this window, in heights of its text's box. */    \
    ENTRY(TextWndGetStringHeight, float(HUDWndHandle, const char16_t*))                            \
    /* Where a point of the 3D view's object space falls, in fractions of the window. */           \
    ENTRY(Wnd3DGetScreenCoordFrom3d, void(HUDWndHandle, HUDScreenCoordFlags_e uiFlags,             \
                                          const BUVector3& vPos, BUVector2& vScreen))              \
    /* The largest scale from fMinScale to fMaxScale at which the text fits uiLineCount lines of   \
     * the given fractions of the window. */                                                       \
    ENTRY(TextWndGetBestScaleToFit,                                                                \
          float(HUDWndHandle, const char16_t*, float fMinScale, float fMaxScale, float fMaxWidth,  \
                float fMaxHeight, u32 uiLineCount))                                                \
    /* The loaded window of that name's CRC; or the invalid handle. */                             \
    ENTRY(FindHUDWndFromCRC, HUDWndHandle(u32 uiCRC))                                              \
    /* The CRC of its name; 0xFFFFFFFF for a window made at run time. */                           \
    ENTRY(GetHudCRC, u32(HUDWndHandle))                                                            \
    /* Its text's style; 0 or the invalid handle takes the default style. */                       \
    ENTRY(TextWndSetStyle, void(HUDWndHandle, ResourceHandle hStyle))                              \
    /* Its text's style; the invalid handle for none. */                                           \
    ENTRY(TextWndGetStyle, ResourceHandle(HUDWndHandle))                                           \
    /* The style of text windows that name none; a handle that names nothing is ignored. */        \
    ENTRY(TextWndSetDefaultStyle, void(ResourceHandle hStyle))                                     \
    /* The style's text scale on each axis. */                                                     \
    ENTRY(TextStyleGetScale, void(ResourceHandle hStyle, BUVector2 & vScale))                      \
    /* The style's alignment of text in its box. */                                                \
    ENTRY(TextStyleGetAlignment, void(ResourceHandle hStyle, HUDAlignment & alignment))            \
    /* The style's shadow offset, in pixels of a 640 x 480 screen. */                              \
    ENTRY(TextStyleGetShadowOffset, void(ResourceHandle hStyle, BUVector2 & vOffset))              \
    /* The style's shadow colour, 0 to 1. */                                                       \
    ENTRY(TextStyleGetShadowColor, void(ResourceHandle hStyle, BUVector4 & color))                 \
    /* The style's text colour, 0 to 1. */                                                         \
    ENTRY(TextStyleGetColor, void(ResourceHandle hStyle, BUVector4 & color))                       \
    /* TextWndSetText with its arguments in a list. */                                             \
    ENTRY(TextWndSetTextVA, u32(HUDWndHandle, StringHandle, std::va_list* pArgs))                  \
    /* TextWndSetString with its arguments in a list. */                                           \
    ENTRY(TextWndSetStringVA, u32(HUDWndHandle, const char* zFormat, std::va_list* pArgs))         \
    /* SubTitleWndSetText with its arguments in a list. */                                         \
    ENTRY(SubTitleWndSetTextVA,                                                                    \
          u32(HUDWndHandle, StringHandle, u32 uiSubString, std::va_list* pArgs))                   \
    /* Its turn about its pivot, in radians. */                                                    \
    ENTRY(WndGetRotation, float(HUDWndHandle))                                                     \
    /* Turns it about its pivot, in radians, and lays its text out again. */                       \
    ENTRY(WndSetRotation, void(HUDWndHandle, float fRadians))                                      \
    /* The string of that name's CRC in any loaded package; or the invalid handle. */              \
    ENTRY(FindStringFromCRC, StringHandle(u32 uiCRC))                                              \
    /* Whether the handle names a window, and which attributes it has; any output may be null. */  \
    ENTRY(WndExists, bool(HUDWndHandle, bool* pbHas2D, bool* pbHas3D, bool* pbHasText))            \
    /* Copies out all its parameters; any record may be null; false without a window. */           \
    ENTRY(WndGetParam,                                                                             \
          bool(HUDWndHandle, HUDWndParam*, HUD2dWndParam*, HUD3dWndParam*, HUDTextWndParam*))      \
    /* Sets all its parameters from the records given, making a missing attribute; false without   \
     * a window. */                                                                                \
    ENTRY(WndSetParam, bool(HUDWndHandle, const HUDWndParam*, const HUD2dWndParam*,                \
                            const HUD3dWndParam*, const HUDTextWndParam*))                         \
    /* A hidden copy of it and its subtree under the same parent; or the invalid handle. */        \
    ENTRY(CopyWnd, HUDWndHandle(HUDWndHandle))                                                     \
    /* Its first child named by that CRC, or copied from a window so named; children only. */      \
    ENTRY(GetChildHandleFromSourceCRC, HUDWndHandle(HUDWndHandle, u32 uiCRC))                      \
    /* Asks for the data of the resources that it and its descendants draw. */                     \
    ENTRY(LoadUsedResourcesDiscardableData, void(HUDWndHandle))                                    \
    /* Gives back the requests of LoadUsedResourcesDiscardableData. */                             \
    ENTRY(UnloadUsedResourcesDiscardableData, void(HUDWndHandle))                                  \
    /* Whether all that it and its descendants draw is in memory. */                               \
    ENTRY(IsUsedResourcesDiscardableDataLoaded, bool(HUDWndHandle))                                \
    /* Empties its 3D view; the object named is not read. */                                       \
    ENTRY(Wnd3DRemoveObj, void(HUDWndHandle, GameObjHandle, GetObjParams*))                        \
    /* Its parameter block of that index; null beyond the last. */                                 \
    ENTRY(GetParamBlock, BaseArgs**(HUDWndHandle, u32 uiIndex))                                    \
    /* Its parameter blocks. */                                                                    \
    ENTRY(GetParamBlockCount, u32(HUDWndHandle))                                                   \
    /* The index of its first parameter block of that type; 0xFFFFFFFF if none. */                 \
    ENTRY(FindParamBlockIndexFromCRC, u32(HUDWndHandle, u32 uiTypeCRC))                            \
    /* A hidden, empty window under the parent, of the running logic's package (else the           \
     * parent's). */                                                                               \
    ENTRY(CreateWnd, HUDWndHandle(HUDWndHandle hParent, u32 uiPriority))                           \
    /* Its image or mask texture; the invalid handle for none. */                                  \
    ENTRY(Wnd2DGetTexture, ResourceHandle(HUDWndHandle, bool bMask))                               \
    /* The HUD 3D object of that name's CRC; or the invalid handle. */                             \
    ENTRY(FindHUD3DObjFromCRC, HUD3DObjHandle(u32 uiCRC))                                          \
    /* The CRC of its name. */                                                                     \
    ENTRY(GetHUD3DObjCRC, u32(HUD3DObjHandle))                                                     \
    /* Draws it in the HUD of that screen; false when it cannot be (16 are active at most). */     \
    ENTRY(ActivateHUD3DObjInHUD, bool(HUD3DObjHandle, Screens_e))                                  \
    /* Draws it in the world, for the cameras of the mask; false when it cannot be. */             \
    ENTRY(ActivateHUD3DObjInGame, bool(HUD3DObjHandle, u32 uiRenderCamMask))                       \
    /* Draws it no more. */                                                                        \
    ENTRY(DeactivateHUD3DObj, void(HUD3DObjHandle))                                                \
    /* The game object at the root of its hierarchy. */                                            \
    ENTRY(GetHUD3DRootObj, GameObjHandle(HUD3DObjHandle))                                          \
    /* Its parameter block of that index; null beyond the last. */                                 \
    ENTRY(GetHUD3DParamBlock, BaseArgs**(HUD3DObjHandle, u32 uiIndex))                             \
    /* Its parameter blocks. */                                                                    \
    ENTRY(GetHUD3DParamBlockCount, u32(HUD3DObjHandle))                                            \
    /* The index of its first parameter block of that type; 0xFFFFFFFF if none. */                 \
    ENTRY(FindHUD3DParamBlockIndexFromCRC, u32(HUD3DObjHandle, u32 uiTypeCRC))                     \
    /* Lets it be drawn while active. */                                                           \
    ENTRY(ShowHUD3DObj, void(HUD3DObjHandle))                                                      \
    /* Keeps it from being drawn, active or not. */                                                \
    ENTRY(HideHUD3DObj, void(HUD3DObjHandle))                                                      \
    /* Whether it may be drawn. */                                                                 \
    ENTRY(IsHUD3DObjVisible, bool(HUD3DObjHandle))                                                 \
    /* Pauses or resumes the game objects of its hierarchy. */                                     \
    ENTRY(PauseHUD3DObj, void(HUD3DObjHandle, bool bPause))                                        \
    /* Whether it is paused. */                                                                    \
    ENTRY(IsHUD3DObjectPaused, bool(HUD3DObjHandle))                                               \
    /* A copy of it and its hierarchy, inactive; or the invalid handle. */                         \
    ENTRY(CopyHUD3DObj, HUD3DObjHandle(HUD3DObjHandle))                                            \
    /* How much the style stretches its font's line height; 0 for no style. */                     \
    ENTRY(TextStyleGetLineHeightScale, float(ResourceHandle hStyle))                               \
    /* Stretches the style's line height, for every text drawn with it. */                         \
    ENTRY(TextStyleSetLineHeightScale, void(ResourceHandle hStyle, float fScale))                  \
    /* The CRC that names a component, whatever the case of the name. */                           \
    ENTRY(CalculateComponentCRC, u32(const char* zName))                                           \
    /* The game object of its hierarchy with that component CRC; or the invalid handle. */         \
    ENTRY(FindComponent, GameObjHandle(HUD3DObjHandle, u32 uiComponentCRC))                        \
    /* Does nothing on this console. */                                                            \
    ENTRY(HUD3DObjHitTestEnable, void(HUD3DObjHandle, GameObjHandle, u32))                         \
    /* Does nothing on this console. */                                                            \
    ENTRY(HUD3DObjHitTestDisable, void(HUD3DObjHandle))                                            \
    /* Does nothing on this console. */                                                            \
    ENTRY(HUD3DObjHitTestSetPosition,                                                              \
          void(HUD3DObjHandle, const BUVector2& vPosition, const BUVector2* pvViewportSize))       \
    /* The active HUD 3D object whose hierarchy holds the game object; or the invalid handle. */   \
    ENTRY(HUD3DObjGetOwner, HUD3DObjHandle(GameObjHandle, GetObjParams*))                          \
    /* Whether it is drawn in the HUD rather than in the world. */                                 \
    ENTRY(IsHUD3DObjInHUD, bool(HUD3DObjHandle))                                                   \
    /* The camera among its hierarchy that draws it; the invalid handle without one. */            \
    ENTRY(GetHUD3DObjCamera, GameObjHandle(HUD3DObjHandle))                                        \
    /* The screen whose HUD draws it. */                                                           \
    ENTRY(GetHUD3DObjScreen, Screens_e(HUD3DObjHandle))                                            \
    /* Moves it to the HUD of another screen; this console has one. */                             \
    ENTRY(SetHUD3DObjScreen, void(HUD3DObjHandle, Screens_e))                                      \
    /* How many HUD 3D objects are loaded. */                                                      \
    ENTRY(GetHUD3DObjHandleCount, u32())                                                           \
    /* Fills pHandles with up to uiCapacity of them; returns how many. */                          \
    ENTRY(GetHUD3DObjHandles, u32(HUD3DObjHandle* pHandles, u32 uiCapacity))                       \
    /* The screen whose tree holds it; 0 out of the tree. */                                       \
    ENTRY(WndGetScreen, Screens_e(HUDWndHandle))                                                   \
    /* Does nothing: windows keep no debug name. */                                                \
    ENTRY(WndSetDebugName, void(HUDWndHandle, const char* zName))                                  \
    /* Always null. */                                                                             \
    ENTRY(WndGetDebugName, const char*(HUDWndHandle))                                              \
    /* The cameras that draw it in the world. */                                                   \
    ENTRY(SetHUD3DObjRenderCamMask, void(HUD3DObjHandle, u32 uiMask))                              \
    /* For a copy, the CRC of the window it was copied from. */                                    \
    ENTRY(WndGetSourceCRC, u32(HUDWndHandle))                                                      \
    /* Its place on the screen, in pixels, as last laid out. */                                    \
    ENTRY(WndGetAbsolutePos, void(HUDWndHandle, BURect & pos))                                     \
    /* TextWndSetTagValue in context 0 or 1; another context changes nothing. */                   \
    ENTRY(TextWndSetTagValueForContext,                                                            \
          void(const char16_t* zTag, const char16_t* zValue, u8 uiContext))                        \
    /* The tag context, 0 or 1, in which its text is formatted; only for a text window. */         \
    ENTRY(TextWndSetTagContext, void(HUDWndHandle, u8 uiContext))                                  \
    /* The tag context its text is formatted in. */                                                \
    ENTRY(TextWndGetTagContext, u8(HUDWndHandle))                                                  \
    /* Lays it out again at once, its ancestors first. */                                          \
    ENTRY(RefreshHUDAbsolutePosition, void(HUDWndHandle))
API_DECLARE_TABLE(APIHUD, 134);
