#pragma once
// While one lives, the terrain's shaded draws have their depth test after shading instead of
// before it. With multisampling, Mesa's rasteriser shades each 4 by 4 block that a triangle touches
// in groups of pixels; with the depth test first it shades every group of the block, even one the
// triangle has no sample in, and with the depth test after shading it skips such a group first.
// Small distant triangles leave many (measured: the view of the mountain about 5 % faster). An
// alpha test that every fragment passes, together with stencil writes, moves the test: colour and
// depth come out the same, and the stencil buffer, which nothing else uses, is cleared with every
// frame. Without multisampling the test before shading is what spares hidden fragments, so nothing
// is changed there; on a GPU the alpha test would turn off early depth testing, so only the software
// way uses it.
// Main thread only, with the OpenGL context current.
#include <GL/glew.h>

class LateDepthTest {
public:
    // Acts only when `on`: the drawing way decides (DrawingWay::lateDepthTest). Saves the alpha
    // and stencil state in force on OpenGL's attribute stack before changing it.
    explicit LateDepthTest(bool on);
    // Gives back exactly the alpha and stencil state it found, whatever that was, from the
    // attribute stack: nothing is read back and no value is assumed.
    ~LateDepthTest();
    LateDepthTest(const LateDepthTest&) = delete;
    LateDepthTest& operator=(const LateDepthTest&) = delete;

    const bool active;
};
