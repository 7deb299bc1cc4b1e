#include "terrain/field/LateDepthTest.hpp"

#include "common/GlCheck.hpp"

LateDepthTest::LateDepthTest(bool multisampled) : active(multisampled) {
    if (!active) return;
    GL_CHECK(glGetIntegerv(GL_ALPHA_TEST_FUNC, &alphaFunction));
    GL_CHECK(glGetFloatv(GL_ALPHA_TEST_REF, &alphaReference));
    GL_CHECK(glGetIntegerv(GL_STENCIL_FUNC, &stencilFunction));
    GL_CHECK(glGetIntegerv(GL_STENCIL_REF, &stencilReference));
    GL_CHECK(glGetIntegerv(GL_STENCIL_VALUE_MASK, &stencilMask));
    GL_CHECK(glGetIntegerv(GL_STENCIL_FAIL, &stencilOperations[0]));
    GL_CHECK(glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &stencilOperations[1]));
    GL_CHECK(glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &stencilOperations[2]));
    // Alpha is never below 0, so every fragment passes; every stencil value is replaced by 1.
    GL_CHECK(glAlphaFunc(GL_GEQUAL, 0.0f));
    GL_CHECK(glEnable(GL_ALPHA_TEST));
    GL_CHECK(glStencilFunc(GL_ALWAYS, 1, static_cast<GLuint>(stencilMask)));
    GL_CHECK(glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE));
    GL_CHECK(glEnable(GL_STENCIL_TEST));
}

LateDepthTest::~LateDepthTest() {
    if (!active) return;
    GL_CHECK(glDisable(GL_STENCIL_TEST));
    GL_CHECK(glStencilOp(stencilOperations[0], stencilOperations[1], stencilOperations[2]));
    GL_CHECK(glStencilFunc(stencilFunction, stencilReference, static_cast<GLuint>(stencilMask)));
    GL_CHECK(glDisable(GL_ALPHA_TEST));
    GL_CHECK(glAlphaFunc(alphaFunction, alphaReference));
}

bool LateDepthTest::framebufferMultisampled() {
    GLint samples = 0;
    GL_CHECK(glGetIntegerv(GL_SAMPLES, &samples));
    return samples > 1;
}
