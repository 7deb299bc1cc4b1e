#include "terrain/field/LateDepthTest.hpp"

#include "common/GlCheck.hpp"

LateDepthTest::LateDepthTest(bool on, GLuint initialStencilValueMask)
    : active(on), stencilValueMask(initialStencilValueMask) {
    if (!active) return;
    // Alpha is never below 0, so every fragment passes; every stencil value is replaced by 1.
    GL_CHECK(glAlphaFunc(GL_GEQUAL, 0.0f));
    GL_CHECK(glEnable(GL_ALPHA_TEST));
    GL_CHECK(glStencilFunc(GL_ALWAYS, 1, stencilValueMask));
    GL_CHECK(glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE));
    GL_CHECK(glEnable(GL_STENCIL_TEST));
}

LateDepthTest::~LateDepthTest() {
    if (!active) return;
    // Nothing else in the program sets these, so OpenGL's initial values are the ones in force.
    GL_CHECK(glDisable(GL_STENCIL_TEST));
    GL_CHECK(glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP));
    GL_CHECK(glStencilFunc(GL_ALWAYS, 0, stencilValueMask));
    GL_CHECK(glDisable(GL_ALPHA_TEST));
    GL_CHECK(glAlphaFunc(GL_ALWAYS, 0.0f));
}
