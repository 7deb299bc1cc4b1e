#pragma once
// What the X display offers for OpenGL windows, asked of GLX directly rather than through a window
// the program made, so a test can tell "the server has no such configuration" from "the program's
// window did not get one". Kept apart because Xlib's macros clash with SFML's names. Main thread.

// True when the display named by DISPLAY has a double-buffered RGBA window configuration with 24
// depth bits, 8 stencil bits and at least `samples` samples per pixel, as the Game's window asks.
bool displayOffersMultisampledWindows(int samples);
