#include "common/GlCheck.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/TestSupport.hpp"

// Every "no OpenGL error" assertion of the suite rests on GL_CHECK counting errors. The error is
// provoked in a process of its own, so the count of the process running the other tests stays 0.
TEST(GlCheckDisplayTest, AnErrorAfterAWrappedCallIsCounted) {
#ifndef QUILLMOOR_GL_CHECKS
    GTEST_SKIP() << "built without GL checks";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ensureGlContext();
            const unsigned before = glcheck::errorCount();
            GL_CHECK(glEnable(GL_TEXTURE_2D));  // a valid call counts nothing
            const unsigned afterValid = glcheck::errorCount();
            GL_CHECK(glEnable(0x1234u));  // not a capability: GL_INVALID_ENUM
            const unsigned afterInvalid = glcheck::errorCount();
            GL_CHECK(glDisable(GL_TEXTURE_2D));
            std::exit(afterValid == before && afterInvalid == before + 1 && glcheck::errorCount() == afterInvalid ? 0
                                                                                                               : 1);
        },
        ::testing::ExitedWithCode(0), "OpenGL error 0x0500 after glEnable\\(0x1234u\\)");
}
