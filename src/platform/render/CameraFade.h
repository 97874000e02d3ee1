// CameraFade: the full-screen black overlay that hides camera switches. It starts
// transparent and is reused by every fade: fadeTo(1, 1.5) turns the view black
// over 1.5 s of game time, fadeTo(0, 0.8) clears it again.
//
// The opacity follows scaled game time from the moment fadeTo is called (the frame
// of the call still shows the old opacity), so a pause (time scale 0) holds it and
// the fade ends on the frame in which its time is up. Game time rather than the
// wall clock because the fades' callers chain their next steps (the clearing fade,
// the camera switch) as delayed calls on game time: a pause must hold both alike. A new fadeTo starts from the
// opacity shown at that moment; a duration of 0 or less jumps at once. The render
// system advances it in its animate step and draws it over every camera.
#pragma once

namespace bp {

class CameraFade {
public:
    void fadeTo(float opacity, float seconds);
    // Back to clear with nothing running: each scene starts with a fresh overlay.
    void reset();
    // The opacity as of the last advance (0 = clear, 1 = black).
    float opacity() const { return opacity_; }
    float target() const { return to_; }
    bool fading() const { return fading_; }

    // Called by the render system with the game clock (seconds); first at the start
    // of each frame so a request knows its starting time, then in animate.
    void setTime(double nowSec) { now_ = nowSec; }
    void advance(double nowSec);

private:
    float valueAt(double t) const;

    double now_ = 0.0;
    double start_ = 0.0;
    float durationSec_ = 0.f;
    float from_ = 0.f;
    float to_ = 0.f;
    float opacity_ = 0.f;
    bool fading_ = false;
};

}  // namespace bp
