#include "terrain/field/LateDepthTest.hpp"

#include <gtest/gtest.h>

#include <array>

#include "common/GlCheck.hpp"
#include "support/TestSupport.hpp"

namespace {

// The alpha and stencil state a LateDepthTest touches or must leave alone, as OpenGL reports it.
std::array<double, 12> alphaAndStencilState() {
    std::array<double, 12> state{};
    const GLenum names[] = {GL_ALPHA_TEST_FUNC,      GL_ALPHA_TEST_REF,         GL_STENCIL_FUNC,
                            GL_STENCIL_REF,          GL_STENCIL_VALUE_MASK,     GL_STENCIL_WRITEMASK,
                            GL_STENCIL_FAIL,         GL_STENCIL_PASS_DEPTH_FAIL, GL_STENCIL_PASS_DEPTH_PASS,
                            GL_STENCIL_CLEAR_VALUE};
    for (size_t n = 0; n < 10; ++n) glGetDoublev(names[n], &state[n]);
    state[10] = glIsEnabled(GL_ALPHA_TEST);
    state[11] = glIsEnabled(GL_STENCIL_TEST);
    return state;
}

}  // namespace

// The terrain's draws find whatever alpha and stencil state the frame has; each LateDepthTest must
// leave exactly that behind. The state before is set here to values no part of the program and
// none of OpenGL's initial values use, twice over, so that only giving back what was found passes.
TEST(LateDepthTestDisplayTest, ActsOnlyWhenAskedAndLeavesTheStateItFound) {
    ensureGlContext();
    struct Found {
        GLenum alphaFunction;
        float alphaReference;
        GLenum stencilFunction;
        GLint stencilReference;
        GLuint valueMask, writeMask;
        GLenum fail, depthFail, pass;
        bool alphaTest, stencilTest;
    };
    const Found cases[] = {
        {GL_LESS, 0.25f, GL_EQUAL, 3, 0x0fu, 0x3cu, GL_INCR, GL_DECR, GL_INVERT, true, false},
        {GL_NOTEQUAL, 0.75f, GL_GREATER, 200, 0xa5u, 0x81u, GL_ZERO, GL_INCR_WRAP, GL_DECR_WRAP, false, true},
    };
    for (const Found& found : cases) {
        glAlphaFunc(found.alphaFunction, found.alphaReference);
        glStencilFunc(found.stencilFunction, found.stencilReference, found.valueMask);
        glStencilMask(found.writeMask);
        glStencilOp(found.fail, found.depthFail, found.pass);
        found.alphaTest ? glEnable(GL_ALPHA_TEST) : glDisable(GL_ALPHA_TEST);
        found.stencilTest ? glEnable(GL_STENCIL_TEST) : glDisable(GL_STENCIL_TEST);
        glClearStencil(7);
        const std::array<double, 12> before = alphaAndStencilState();

        {
            const LateDepthTest lateDepth(false);
            EXPECT_FALSE(lateDepth.active);
            EXPECT_EQ(alphaAndStencilState(), before) << "when not asked nothing changes";
        }
        {
            const LateDepthTest lateDepth(true);
            EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
            EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
            GLint value = 0;
            glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &value);
            EXPECT_EQ(value, GL_REPLACE) << "every drawn sample writes the stencil";
            glGetIntegerv(GL_STENCIL_FUNC, &value);
            EXPECT_EQ(value, GL_ALWAYS) << "the stencil test passes everywhere";
            glGetIntegerv(GL_ALPHA_TEST_FUNC, &value);
            EXPECT_EQ(value, GL_GEQUAL) << "every fragment passes";
            GLfloat reference = 1.0f;
            glGetFloatv(GL_ALPHA_TEST_REF, &reference);
            EXPECT_EQ(reference, 0.0f);
        }
        EXPECT_EQ(alphaAndStencilState(), before) << "the state found, alpha function " << found.alphaFunction;
    }
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_STENCIL_TEST);
    glAlphaFunc(GL_ALWAYS, 0.0f);
    glStencilFunc(GL_ALWAYS, 0, ~0u);
    glStencilMask(~0u);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glClearStencil(0);
    EXPECT_EQ(glcheck::errorCount(), 0u);
}
