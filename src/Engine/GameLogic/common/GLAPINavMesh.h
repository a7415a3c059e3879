#pragma once

#include "API/APINavMesh.h"
#include "Engine/GameLogic/GLBaseAPI.h"

class NMNavMeshMap;

/// The logic's view of the navigation meshes. Main thread only.
class GLAPINavMesh : public GLBaseAPI_t<APINavMesh> {
    GL_DECLARE_API(APINavMesh);

    /// Null if there is no such package or environment, or if it has no map.
    static const NMNavMeshMap* GetNavMeshMap(EnvironmentHandle hEnv);
};
