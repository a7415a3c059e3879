#pragma once

#include "Engine/GameObj/GOGameObj.h"

class RZGeometry;
class RZHierarchy;

struct GO3dObjGeomInfo {
    RZGeometry* pGeometry = nullptr;
};

/// The resources that a 3D object is drawn with. An instance shares those of its source.
struct GO3dObjSourceInfo {
    RZHierarchy* pHierarchy = nullptr;
    GO3dObjGeomInfo* mpGeomList = nullptr;
    u16 muiGeomCount = 0;
};

/// The portable part of a game object with a shape and bones. It loads neither yet.
class GO3dObjBC : public GOGameObj {
public:
    /// Asks the object's hierarchy. kBoneIDNone if it has none.
    [[nodiscard]] BoneID FindBoneIndexFromCRC(u32 uiCRC) const;

    GO3dObjSourceInfo* mpInstanceInfo = nullptr;
};
