/*
 * Gives display tests one OpenGL context, made on the first call and kept for the whole test
 * program, and checks that the fonts loaded before applying the program's font sizes.
 */
#include "support/TestSupport.hpp"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include "app/ProgramState.hpp"
#include "common/SfmlWindow.hpp"

void ensureGlContext() {
    static sf::Context* context = nullptr;
    static bool glewReady = false;
    if (context == nullptr) {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "display tests need an X display (run under Xvfb)";
        context = sfmladapter::makeContext(sfmladapter::contextSettings(24, 8), 64, 64).release();
        // Set before glewInit so that GLEW loads every entry point the driver offers.
        glewExperimental = GL_TRUE;
        glewReady = glewInit() == GLEW_OK;
    }
    // Made current again on each call, since a test's own window may have taken the thread's
    // context.
    ASSERT_TRUE(context->setActive(true));
    ASSERT_TRUE(glewReady);
}

void useProgramFontSizes() {
    ASSERT_EQ(fontSmall.Error(), 0) << "tests run in the build's run directory, where the fonts are";
    applyFontSizes();
}
