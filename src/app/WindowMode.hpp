#pragma once
// Chooses the video mode and style the window is created with, falling back to a mode the window
// system can open when the settings ask for one it cannot. Pure; main thread at start-up.
#include <string>
#include <vector>

#include "common/ScreenMode.hpp"

struct WindowMode {
    ScreenMode videoMode;
    bool fullscreen = false;
    std::string fallbackNote;  // one console line when the requested size was replaced, else empty
};

constexpr int fallbackWindowWidth = 800;    // pixels
constexpr int fallbackWindowHeight = 600;   // pixels
constexpr int largestWindowSide = 16384;    // pixels; beyond this neither X nor OpenGL can serve
constexpr unsigned windowBitsPerPixel = 32;

// `fullscreenModes` is what the display offers (sfmladapter::fullscreenModes()).
WindowMode chooseWindowMode(bool fullscreen, int windowedWidth, int windowedHeight, int fullscreenWidth,
                            int fullscreenHeight, const ScreenMode& desktop,
                            const std::vector<ScreenMode>& fullscreenModes);
