#include "terrain/field/LateDepthTest.hpp"

#include "common/GlCheck.hpp"

LateDepthTest::LateDepthTest(bool on) : active(on) {
    if (!active) return;
    // The alpha test's switch, function and reference belong to the colour buffer's group, the
    // stencil test's switch, function, masks and operations to the stencil buffer's.
    GL_CHECK(glPushAttrib(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
    // Alpha is never below 0, so every fragment passes; every stencil value is replaced by 1.
    GL_CHECK(glAlphaFunc(GL_GEQUAL, 0.0f));
    GL_CHECK(glEnable(GL_ALPHA_TEST));
    GL_CHECK(glStencilFunc(GL_ALWAYS, 1, ~0u));
    GL_CHECK(glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE));
    GL_CHECK(glEnable(GL_STENCIL_TEST));
}

LateDepthTest::~LateDepthTest() {
    if (!active) return;
    GL_CHECK(glPopAttrib());
}
