#pragma once
// A display mode by size and colour depth, independent of the window library's mode type; the
// window-mode choice works on these and SfmlWindow converts them both ways.
struct ScreenMode {
    unsigned width = 0;         // pixels
    unsigned height = 0;        // pixels
    unsigned bitsPerPixel = 0;
};
