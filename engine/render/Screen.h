// Screen: the size of the drawable surface in pixels and its density.
//
// The desktop host sets it from the window's drawable size (so on a high-DPI display it
// counts real pixels); the headless host and tests set whatever size they need. Camera
// conversions read it to turn screen pixels (origin bottom-left, y up) into rays and points.
#pragma once

namespace engine {

class Screen {
public:
    static int Width() { return width_; }
    static int Height() { return height_; }
    // Pixels per inch; 96 when the host cannot tell.
    static float Dpi() { return dpi_; }

    // Sizes below 1 pixel are raised to 1 so that aspect ratios stay finite.
    static void SetSize(int width, int height);
    static void SetDpi(float dpi);

private:
    static inline int width_ = 1280;
    static inline int height_ = 720;
    static inline float dpi_ = 96.0f;
};

} // namespace engine
