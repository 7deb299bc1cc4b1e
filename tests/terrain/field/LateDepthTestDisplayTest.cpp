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

TEST(LateDepthTestDisplayTest, ActsOnlyWithMultisamplingAndGivesBackWhatItFound) {
    ensureGlContext();
    // A caller's own functions and operations, none of them OpenGL's initial ones.
    glAlphaFunc(GL_LESS, 0.25f);
    glStencilFunc(GL_EQUAL, 3, 0x0fu);
    glStencilOp(GL_INCR, GL_DECR, GL_INVERT);
    const std::array<double, 10> before = alphaAndStencilState();

    {
        const LateDepthTest lateDepth(false);
        EXPECT_FALSE(lateDepth.active);
        EXPECT_EQ(alphaAndStencilState(), before) << "without multisampling nothing changes";
    }
    {
        const LateDepthTest lateDepth(true);
        EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
        EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
        GLint passOperation = 0;
        glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &passOperation);
        EXPECT_EQ(passOperation, GL_REPLACE) << "every drawn sample writes the stencil";
    }
    EXPECT_EQ(alphaAndStencilState(), before);
    EXPECT_EQ(glcheck::errorCount(), 0u);

    glAlphaFunc(GL_ALWAYS, 0.0f);
    glStencilFunc(GL_ALWAYS, 0, ~0u);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}
