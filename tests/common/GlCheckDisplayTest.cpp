#include "common/GlCheck.hpp"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>

#include "support/TestSupport.hpp"

extern char** environ;

namespace {
// A threadsafe death test starts this test program again with execv. An arm64 test program that a
// user-mode emulator runs on a machine without binfmt support cannot be started that way: the
// kernel answers "Exec format error". Tried here with a run that lists no test.
bool canStartThisProgramAgain() {
    char program[] = "/proc/self/exe";
    char list[] = "--gtest_list_tests";
    char none[] = "--gtest_filter=-*";
    char* const arguments[] = {program, list, none, nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, program, nullptr, nullptr, arguments, environ) != 0) return false;
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
}  // namespace

// Every "no OpenGL error" assertion of the suite rests on GL_CHECK counting errors. The error is
// provoked in a process of its own, so the count of the process running the other tests stays 0.
// Needs a build with QUILLMOOR_GL_CHECKS on (the default; the Release builds of scripts/run.sh and
// scripts/package.sh turn it off, and there GL_CHECK is the bare call and counts nothing by design).
TEST(GlCheckDisplayTest, AnErrorAfterAWrappedCallIsCounted) {
#ifndef QUILLMOOR_GL_CHECKS
    GTEST_SKIP() << "built with QUILLMOOR_GL_CHECKS off: GL_CHECK counts no error in this build";
#endif
    if (!canStartThisProgramAgain()) {
        GTEST_SKIP() << "this test program cannot start itself again for the death test (an emulated "
                        "program on a machine without binfmt support)";
    }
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
