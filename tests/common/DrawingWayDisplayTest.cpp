// The facts DrawingWay reads from the context, against what the context does and says: queries it
// claims count samples, conditional rendering it claims skips a draw whose query counted nothing
// and keeps one that counted, through OpenGL 3.0's names only on a context of 3.0 or newer, and a
// window asking for antialiasing is multisampled wherever the X server can give it one. Runs under
// a reduced context (OpenGL 2.1, extensions taken away; tests/CMakeLists.txt) name the path the
// software way's hidden-block counts must take there in QUILLMOOR_TEST_HIDDEN_BLOCK_COUNTS, so
// that each fallback is known to run.
#include "common/DrawingWay.hpp"

#include <GL/glew.h>
#include <SFML/Window/Window.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "common/SfmlWindow.hpp"
#include "support/GlxConfigs.hpp"
#include "support/TestSupport.hpp"

namespace {

std::string glText(GLenum name) {
    const GLubyte* text = glGetString(name);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

// The context's major version: GL_VERSION begins "major.minor".
int majorVersionOf(const std::string& version) {
    int major = 0;
    std::istringstream(version) >> major;
    return major;
}

bool extensionListed(const std::string& name) {
    std::istringstream list(glText(GL_EXTENSIONS));
    std::string word;
    while (list >> word) {
        if (word == name) return true;
    }
    return false;
}

// A quad over the whole viewport at the depth z (normalised device coordinates).
void drawQuad(float z) {
    glBegin(GL_QUADS);
    glVertex3f(-1.0f, -1.0f, z);
    glVertex3f(1.0f, -1.0f, z);
    glVertex3f(1.0f, 1.0f, z);
    glVertex3f(-1.0f, 1.0f, z);
    glEnd();
}

void beginCondition(const DriverFacts& facts, GLuint query) {
    if (facts.conditionalRenderingNv) {
        glBeginConditionalRenderNV(query, GL_QUERY_WAIT_NV);
    } else {
        glBeginConditionalRender(query, GL_QUERY_WAIT);
    }
}

void endCondition(const DriverFacts& facts) {
    if (facts.conditionalRenderingNv) {
        glEndConditionalRenderNV();
    } else {
        glEndConditionalRender();
    }
}

struct Pixel {
    unsigned char rgba[4];
};

Pixel centrePixel(int width, int height) {
    Pixel pixel{};
    glReadPixels(width / 2, height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.rgba);
    return pixel;
}

class DrawingFacts : public ::testing::Test {
protected:
    void SetUp() override {
        ensureGlContext();
        for (int drained = 0; drained < 16 && glGetError() != GL_NO_ERROR; ++drained) {
        }
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        for (GLenum cap : {GL_LIGHTING, GL_TEXTURE_3D, GL_BLEND, GL_CULL_FACE, GL_FOG, GL_ALPHA_TEST, GL_STENCIL_TEST,
                           GL_SCISSOR_TEST}) {
            glDisable(cap);
        }
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        width = viewport[2];
        height = viewport[3];
    }

    void TearDown() override {
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glPopAttrib();
    }

    int width = 0, height = 0;  // pixels of the test context's viewport
};

TEST_F(DrawingFacts, WhatTheFactsClaimTheContextOffersAndDoes) {
    const DriverFacts facts = DrawingWay::currentFacts();
    const std::string version = glText(GL_VERSION);
    const int major = majorVersionOf(version);
    ASSERT_GT(major, 0) << version;
    if (facts.conditionalRendering && !facts.conditionalRenderingNv) {
        EXPECT_GE(major, 3) << "OpenGL 3.0's conditional rendering claimed on a context of " << version;
    }
    if (facts.conditionalRenderingNv) EXPECT_TRUE(extensionListed("GL_NV_conditional_render"));
    EXPECT_TRUE(!facts.conditionalRendering || facts.queries) << "conditional rendering needs queries";
    if (!facts.queries) GTEST_SKIP() << "the context offers no occlusion queries (" << version << ")";

    // A near quad fills the depth buffer; a quad behind it passes no sample, one in front passes every
    // one. Both are counted with the writes off.
    GLuint hidden = 0, shown = 0;
    glGenQueries(1, &hidden);
    glGenQueries(1, &shown);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3f(1.0f, 0.0f, 0.0f);
    drawQuad(0.0f);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    glBeginQuery(GL_SAMPLES_PASSED, hidden);
    drawQuad(0.5f);
    glEndQuery(GL_SAMPLES_PASSED);
    glBeginQuery(GL_SAMPLES_PASSED, shown);
    drawQuad(-0.5f);
    glEndQuery(GL_SAMPLES_PASSED);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);

    if (facts.conditionalRendering) {
        // Without the depth test each draw would write every pixel: only its condition stops it.
        glDisable(GL_DEPTH_TEST);
        glColor3f(0.0f, 0.0f, 1.0f);
        beginCondition(facts, hidden);
        drawQuad(0.0f);
        endCondition(facts);
        const Pixel afterHidden = centrePixel(width, height);
        EXPECT_EQ(afterHidden.rgba[0], 255) << "a draw under a count of zero was not skipped";
        EXPECT_EQ(afterHidden.rgba[2], 0) << "a draw under a count of zero was not skipped";
        glColor3f(0.0f, 1.0f, 0.0f);
        beginCondition(facts, shown);
        drawQuad(0.0f);
        endCondition(facts);
        const Pixel afterShown = centrePixel(width, height);
        EXPECT_EQ(afterShown.rgba[1], 255) << "a draw under a count above zero was skipped";
        EXPECT_EQ(afterShown.rgba[0], 0) << "a draw under a count above zero was skipped";
    }

    GLuint hiddenCount = 1, shownCount = 0;
    glGetQueryObjectuiv(hidden, GL_QUERY_RESULT, &hiddenCount);
    glGetQueryObjectuiv(shown, GL_QUERY_RESULT, &shownCount);
    glDeleteQueries(1, &hidden);
    glDeleteQueries(1, &shown);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(hiddenCount, 0u);
    // The test context is single-sampled: one sample per pixel of the viewport.
    EXPECT_EQ(shownCount, static_cast<GLuint>(width * height));
}

// The software way's hidden-block counts on this context, as the run that set the variable expects:
// "core" or "nv" (conditional rendering by either name), "read-back", or "none" (no hidden-block
// tests). Asked as a multisampled window would ask, so that the answer names the fallback alone.
TEST_F(DrawingFacts, TheHiddenBlockCountsTakeThePathTheRunExpects) {
    const char* expected = std::getenv("QUILLMOOR_TEST_HIDDEN_BLOCK_COUNTS");
    if (expected == nullptr || *expected == '\0') GTEST_SKIP() << "this run names no expected path";
    if (std::string(expected) == "none") {
        // Taking the occlusion-query extensions away leaves OpenGL 1.5's queries in place on some
        // Mesa versions (25 and later keep a working counter): the context then still counts, and
        // the other tests here check that the counts are right.
        GLint bits = 0;
        glGetQueryiv(GL_SAMPLES_PASSED, GL_QUERY_COUNTER_BITS, &bits);
        while (glGetError() != GL_NO_ERROR) {
        }
        if (bits > 0) GTEST_SKIP() << "this driver keeps a " << bits << "-bit sample counter without the extensions";
    }
    DriverFacts facts = DrawingWay::currentFacts();
    facts.samples = 4;
    const DrawingWay software = DrawingWay::decide(DrawingKind::software, facts);
    std::string taken = "none";
    if (software.conditionalRendering()) {
        taken = software.conditionalRenderingNv() ? "nv" : "core";
    } else if (software.testHiddenBlocks()) {
        taken = "read-back";
    }
    EXPECT_EQ(taken, expected) << "on " << glText(GL_VERSION);
}

// The software way's late depth test and hidden-block tests need a multisampled window: where the
// X server has a multisampled configuration, asking for antialiasing 4 must get one, on any
// context version.
TEST_F(DrawingFacts, AWindowAskingForAntialiasingIsMultisampledWhereTheServerCanBe) {
    if (!displayOffersMultisampledWindows(4)) {
        GTEST_SKIP() << "the X server offers no window configuration with 4 samples";
    }
    sf::Window window;
    sfmladapter::createWindow(window, ScreenMode{64, 64, 32}, "multisampled", sfmladapter::WindowFrame::Bare,
                              sfmladapter::contextSettings(24, 8, 4));
    ASSERT_TRUE(window.isOpen());
    ASSERT_TRUE(window.setActive(true));
    const DriverFacts facts = DrawingWay::currentFacts();
    const std::string version = glText(GL_VERSION);
    window.close();
    ensureGlContext();
    EXPECT_GT(facts.samples, 1) << "GL_SAMPLES of a window asking for 4, on " << version;
}

}  // namespace
