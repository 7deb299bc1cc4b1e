#include "terrain/field/LateDepthTest.hpp"

#include <gtest/gtest.h>

#include <array>

#include "common/GlCheck.hpp"
#include "support/TestSupport.hpp"

namespace {

// The alpha and stencil state a LateDepthTest touches, as OpenGL reports it.
std::array<double, 10> alphaAndStencilState() {
    std::array<double, 10> state{};
    const GLenum names[] = {GL_ALPHA_TEST_FUNC, GL_ALPHA_TEST_REF,  GL_STENCIL_FUNC,
                            GL_STENCIL_REF,     GL_STENCIL_VALUE_MASK, GL_STENCIL_FAIL,
                            GL_STENCIL_PASS_DEPTH_FAIL, GL_STENCIL_PASS_DEPTH_PASS};
    for (size_t n = 0; n < 8; ++n) glGetDoublev(names[n], &state[n]);
    state[8] = glIsEnabled(GL_ALPHA_TEST);
    state[9] = glIsEnabled(GL_STENCIL_TEST);
    return state;
}

}  // namespace

TEST(LateDepthTestDisplayTest, ActsOnlyWhenAskedAndGivesBackTheInitialState) {
    ensureGlContext();
    // The program never sets these itself: OpenGL's initial functions and operations are in force.
    glAlphaFunc(GL_ALWAYS, 0.0f);
    glStencilFunc(GL_ALWAYS, 0, 0xffu);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    const std::array<double, 10> before = alphaAndStencilState();

    {
        const LateDepthTest lateDepth(false, 0xffu);
        EXPECT_FALSE(lateDepth.active);
        EXPECT_EQ(alphaAndStencilState(), before) << "when not asked nothing changes";
    }
    {
        const LateDepthTest lateDepth(true, 0xffu);
        EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
        EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
        GLint passOperation = 0;
        glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &passOperation);
        EXPECT_EQ(passOperation, GL_REPLACE) << "every drawn sample writes the stencil";
        GLint alphaFunction = 0;
        glGetIntegerv(GL_ALPHA_TEST_FUNC, &alphaFunction);
        EXPECT_EQ(alphaFunction, GL_GEQUAL) << "every fragment passes";
    }
    EXPECT_EQ(alphaAndStencilState(), before);
    EXPECT_EQ(glcheck::errorCount(), 0u);
}
