#pragma once

#include "API/API3dObj.h"
#include "Engine/GameLogic/GLBaseAPI.h"

/// The logic's way to the 3D objects. The table keeps no state: every entry works on the objects,
/// resources and managers that it reaches, on the thread of its caller. The package loader also
/// calls AddChild, to hang the objects that it loads on their parents' bones.
class GLAPI3dObj : public GLBaseAPI_t<API3dObj> {
    GL_DECLARE_API(API3dObj);

    // What some entries forward to, with slot 0; they have no place of their own in the table.
    static void MaterialDistortionSetByGeom(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMatId,
                                            float fAlpha, float fDistortion, bool bFullDistortion);
    static bool MaterialDistortionGetByGeom(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMatId,
                                            float& fAlpha, float& fDistortion,
                                            bool& bFullDistortion);
    static void MaterialLoadDiscardableDataByGeom(GameObjHandle, GetObjParams*, u32 uiGeomId,
                                                  u32 uiMatId);
    static void MaterialUnloadDiscardableDataByGeom(GameObjHandle, GetObjParams*, u32 uiGeomId,
                                                    u32 uiMatId);
    static bool MaterialIsDiscardableDataLoadedByGeom(GameObjHandle, GetObjParams*, u32 uiGeomId,
                                                      u32 uiMatId);
    static u32 MaterialGetCountByGeom(GameObjHandle, GetObjParams*, u32 uiGeomId);
    static char* MaterialGetNameByGeom(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMatId);
};
