#include "world/ViewMatrices.hpp"

#include <GL/glew.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "common/GlCheck.hpp"
#include "support/TestSupport.hpp"

// A frame computes its matrices once, gives them to OpenGL and culls against them. These tests
// read back what OpenGL holds, which no frame does.

namespace {

struct Pose {
    double fieldOfView, aspect;
    double eye[3], target[3];
};

// The camera's poses and some far from them: the start, the mountain, nearly straight down, far
// out along every axis, and a wide and a narrow window.
const Pose poses[] = {
    {45.0, 4.0 / 3.0, {0.0, 10.0, 10.0}, {0.0, 9.292893218813452, 9.292893218813452}},
    {45.0, 16.0 / 9.0, {0.0, 600.0, -600.0}, {0.5773, 600.5773, -599.4227}},
    {45.0, 0.5, {200.0, 300.0, 200.0}, {200.0030, 299.0000045, 200.0017}},
    {45.0, 1280.0 / 1024.0, {-3000.25, 1300.125, 2500.5}, {-3000.95, 1300.6, 2499.9}},
    {45.0, 3.0, {99.5, 17.37, 50.0}, {100.48, 17.20, 50.01}},
    {45.0, 0.1, {123456.7, -321.1, -98765.4}, {123455.8, -320.9, -98765.0}},
};
const double up[3] = {0.0, 1.0, 0.0};
constexpr double nearPlane = 0.5, farPlane = 10000.0;  // the camera's, world units

void readBack(GLenum matrix, float out[16]) { glGetFloatv(matrix, out); }

// Where the machine has a fused multiply-add (arm64), the system's GLU and OpenGL library are built
// to use it (the compiler's default), while our code rounds every operation as written: their
// results may then differ from ours in the last bit of each operation. The bound on an entry is a
// few units in the last place of the terms it sums: the rotation's are at most 1; a translation
// entry sums each rotation entry of its row times the eye's coordinate.
#ifdef FP_FAST_FMAF
constexpr bool librariesFuseMultiplyAdds = true;
#else
constexpr bool librariesFuseMultiplyAdds = false;
#endif
constexpr float unitsInTheLastPlace = 4.0f;

float viewEntryScale(const float view[16], const double eye[3], int n) {
    if (n < 12) return 1.0f;
    const int row = n - 12;
    return std::fabs(view[row] * static_cast<float>(eye[0])) + std::fabs(view[4 + row] * static_cast<float>(eye[1])) +
           std::fabs(view[8 + row] * static_cast<float>(eye[2])) + 1.0f;
}

}  // namespace

// The pictures stay what they were when the program had GLU multiply its matrices onto OpenGL's
// stacks: the computed matrices are those, to the last bit where the libraries round as we do.
TEST(ViewMatricesDisplayTest, TheMatricesAreTheOnesGluGaveOpenGl) {
    ensureGlContext();
    for (const Pose& pose : poses) {
        const ViewMatrices matrices =
            ViewMatrices::compute(pose.fieldOfView, pose.aspect, nearPlane, farPlane, pose.eye, pose.target, up);
        float gluProjection[16], gluView[16];
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(pose.fieldOfView, pose.aspect, nearPlane, farPlane);
        readBack(GL_PROJECTION_MATRIX, gluProjection);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(pose.eye[0], pose.eye[1], pose.eye[2], pose.target[0], pose.target[1], pose.target[2], up[0],
                  up[1], up[2]);
        readBack(GL_MODELVIEW_MATRIX, gluView);
        glLoadIdentity();
        for (int n = 0; n < 16; ++n) {
            if (librariesFuseMultiplyAdds) {
                EXPECT_NEAR(matrices.projection()[n], gluProjection[n],
                            unitsInTheLastPlace * FLT_EPSILON * std::fabs(gluProjection[n]))
                    << "projection entry " << n << ", eye x " << pose.eye[0];
                EXPECT_NEAR(matrices.view()[n], gluView[n],
                            unitsInTheLastPlace * FLT_EPSILON * viewEntryScale(gluView, pose.eye, n))
                    << "view entry " << n << ", eye x " << pose.eye[0];
            } else {
                EXPECT_EQ(matrices.projection()[n], gluProjection[n]) << "projection entry " << n << ", eye x " << pose.eye[0];
                EXPECT_EQ(matrices.view()[n], gluView[n]) << "view entry " << n << ", eye x " << pose.eye[0];
            }
        }
    }
    EXPECT_EQ(glcheck::errorCount(), 0u);
}

// Culling tests against what OpenGL was given: the view volume built from the matrices read back
// after load is the one the frame culls with, to the last bit.
TEST(ViewMatricesDisplayTest, CullingTestsAgainstTheMatricesOpenGlWasGiven) {
    ensureGlContext();
    for (const Pose& pose : poses) {
        const ViewMatrices matrices =
            ViewMatrices::compute(pose.fieldOfView, pose.aspect, nearPlane, farPlane, pose.eye, pose.target, up);
        matrices.load();
        double loadedProjection[16], loadedView[16];
        glGetDoublev(GL_PROJECTION_MATRIX, loadedProjection);
        glGetDoublev(GL_MODELVIEW_MATRIX, loadedView);
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, GL_MODELVIEW) << "the model-view matrix is left current";
        const ViewFrustum given(loadedProjection, loadedView);
        const ViewFrustum culled = matrices.frustum();
        for (int n = 0; n < 16; ++n) EXPECT_EQ(culled.clip[n], given.clip[n]) << "clip entry " << n;
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    EXPECT_EQ(glcheck::errorCount(), 0u);
}
