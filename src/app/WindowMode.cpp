/*
 * Turns the requested window or full-screen size into a mode the display can open. A full-screen
 * size is kept only when both sides are positive and the offered list contains it; otherwise the
 * desktop size is used full screen, or, if that is zero, an 800 by 600 window. Each replacement
 * fills fallbackNote with one line naming the rejected size and the one used.
 */
#include "app/WindowMode.hpp"

#include <sstream>

namespace {
// Compares only the two sides, so a listed mode of any colour depth counts as offered.
bool offered(int width, int height, const std::vector<ScreenMode>& modes) {
    for (const ScreenMode& mode : modes) {
        if (static_cast<int>(mode.width) == width && static_cast<int>(mode.height) == height) return true;
    }
    return false;
}

bool openableWindowSize(int width, int height) {
    return width >= 1 && height >= 1 && width <= largestWindowSide && height <= largestWindowSide;
}

WindowMode windowed(int width, int height) {
    WindowMode mode;
    mode.videoMode = ScreenMode{static_cast<unsigned>(width), static_cast<unsigned>(height), windowBitsPerPixel};
    return mode;
}
}  // namespace

WindowMode chooseWindowMode(bool fullscreen, int windowedWidth, int windowedHeight, int fullscreenWidth,
                            int fullscreenHeight, const ScreenMode& desktop,
                            const std::vector<ScreenMode>& fullscreenModes) {
    std::ostringstream note;
    if (fullscreen) {
        // A size of zero or below, such as 0 by 0, skips the list and goes straight to the desktop
        // fallback, with the note still naming it.
        if (fullscreenWidth > 0 && fullscreenHeight > 0 &&
            offered(fullscreenWidth, fullscreenHeight, fullscreenModes)) {
            WindowMode mode;
            mode.videoMode = ScreenMode{static_cast<unsigned>(fullscreenWidth),
                                        static_cast<unsigned>(fullscreenHeight), windowBitsPerPixel};
            mode.fullscreen = true;
            return mode;
        }
        note << "Full-screen size " << fullscreenWidth << " by " << fullscreenHeight
             << " is not available; ";
        // A zero-sized desktop mode gives nothing to go full screen at, so a window is opened
        // instead.
        if (desktop.width > 0 && desktop.height > 0) {
            WindowMode mode;
            mode.videoMode = ScreenMode{desktop.width, desktop.height, windowBitsPerPixel};
            mode.fullscreen = true;
            note << "using full screen at " << desktop.width << " by " << desktop.height << ".\n";
            mode.fallbackNote = note.str();
            return mode;
        }
        WindowMode mode = windowed(fallbackWindowWidth, fallbackWindowHeight);
        note << "using a window of " << fallbackWindowWidth << " by " << fallbackWindowHeight << ".\n";
        mode.fallbackNote = note.str();
        return mode;
    }

    // Example: 20000 by 600 exceeds largestWindowSide, so the window becomes 800 by 600 with a
    // note.
    if (openableWindowSize(windowedWidth, windowedHeight)) return windowed(windowedWidth, windowedHeight);
    WindowMode mode = windowed(fallbackWindowWidth, fallbackWindowHeight);
    note << "Window size " << windowedWidth << " by " << windowedHeight << " cannot be opened; using "
         << fallbackWindowWidth << " by " << fallbackWindowHeight << ".\n";
    mode.fallbackNote = note.str();
    return mode;
}
