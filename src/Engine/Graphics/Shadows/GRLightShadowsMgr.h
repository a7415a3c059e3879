#pragma once

/// Keeps the shadows of lights. Owned by the graphics manager. It has none yet.
class GRLightShadowsMgr {};
