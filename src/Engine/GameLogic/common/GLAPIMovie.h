#pragma once

#include "API/APIMovie.h"
#include "Engine/GameLogic/GLBaseAPI.h"

/// The logic's movies: every entry goes to the movie manager or to the movie of a handle. Main
/// thread only.
class GLAPIMovie : public GLBaseAPI_t<APIMovie> {
    GL_DECLARE_API(APIMovie);

    /// The caller's record, or, for an older and shorter one, its bytes over the defaults.
    static const MovieParams& MakeCurrent(const MovieParams& params, MovieParams& local);
};
