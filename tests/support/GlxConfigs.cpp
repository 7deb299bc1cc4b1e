/*
 * Asks GLX on the default display whether a double-buffered RGBA window configuration with 24
 * depth bits, 8 stencil bits and the given sample count exists. It opens and closes its own
 * display connection, so no window or context is needed.
 */
#include "support/GlxConfigs.hpp"

#include <GL/glx.h>
#include <X11/Xlib.h>

bool displayOffersMultisampledWindows(int samples) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    const int attributes[] = {GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT,
                              GLX_DOUBLEBUFFER,  True,           GLX_DEPTH_SIZE,  24,
                              GLX_STENCIL_SIZE,  8,              GLX_SAMPLE_BUFFERS, 1,
                              GLX_SAMPLES,       samples,        None};
    // Starting at zero means a call that finds no configuration answers false.
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
    if (configs != nullptr) XFree(configs);
    XCloseDisplay(display);
    return count > 0;
}
