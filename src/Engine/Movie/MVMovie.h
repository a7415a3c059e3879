#pragma once

/// One playing movie. It shows nothing yet.
class MVMovie {
public:
    /// Called before the cameras with false, and after them with true.
    void Render(bool) {}

    /// True if it has used the time until the retrace.
    bool MoviePreVSync(float /*fSecondsSinceFlip*/, bool /*bProfile*/) { return false; }
};
