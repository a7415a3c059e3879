#pragma once

/// Keeps the shadows that objects cast. Owned by the graphics manager. It has none yet.
class GR3dObjShadowsMgr {};
