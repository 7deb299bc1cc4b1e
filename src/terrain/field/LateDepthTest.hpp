#pragma once
// While one lives, the terrain's shaded draws have their depth test after shading instead of
// before it. With multisampling, Mesa's rasteriser shades each 4 by 4 block that a triangle touches
// in groups of pixels; with the depth test first it shades every group of the block, even one the
// triangle has no sample in, and with the depth test after shading it skips such a group first.
// Small distant triangles leave many (measured: the view of the mountain about 5 % faster). An
// alpha test that every fragment passes, together with stencil writes, moves the test: colour and
// depth come out the same, and the stencil buffer, which nothing else uses, is cleared with every
// frame. Without multisampling the test before shading is what spares hidden fragments, so nothing
// is changed there.
// Main thread only, with the OpenGL context current; the stencil and alpha tests are off on entry.
#include <GL/glew.h>

class LateDepthTest {
public:
    explicit LateDepthTest(bool multisampled);
    // Switches both tests off again and restores their functions and the stencil operations.
    ~LateDepthTest();
    LateDepthTest(const LateDepthTest&) = delete;
    LateDepthTest& operator=(const LateDepthTest&) = delete;

    // Whether the framebuffer in use has more than one sample per pixel.
    static bool framebufferMultisampled();

    const bool active;

private:
    // What the tests were set to before, restored at the end.
    GLint alphaFunction = GL_ALWAYS;
    GLfloat alphaReference = 0.0f;
    GLint stencilFunction = GL_ALWAYS;
    GLint stencilReference = 0;
    GLint stencilMask = 0;
    GLint stencilOperations[3] = {GL_KEEP, GL_KEEP, GL_KEEP};
};
