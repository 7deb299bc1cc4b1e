#include "terrain/field/ViewFrustum.hpp"

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>

#include "support/TestSupport.hpp"

// The frame builds its view volume from the camera instead of reading the matrices back: the
// matrices computed here must be the ones GLU puts on OpenGL's stacks, to single precision.
TEST(ViewFrustumDisplayTest, ComputedMatricesAreTheOnesGluSets) {
    ensureGlContext();
    struct Case {
        double fieldOfView, aspect;
        double eye[3], target[3];
    };
    const Case cases[] = {
        {45.0, 4.0 / 3.0, {0.0, 10.0, 10.0}, {0.0, 9.3, 9.3}},
        {45.0, 16.0 / 9.0, {0.0, 600.0, -600.0}, {500.0, 500.0, 500.0}},
        {45.0, 0.5, {200.0, 300.0, 200.0}, {200.001, 299.0, 200.0}},  // nearly straight down
        {60.0, 1.0, {-3000.0, 1300.0, 2500.0}, {-3001.0, 1300.5, 2499.0}},
    };
    const double up[3] = {0.0, 1.0, 0.0};
    for (const Case& c : cases) {
        double projection[16], modelView[16], glProjection[16], glModelView[16];
        ViewFrustum::perspective(c.fieldOfView, c.aspect, 0.5, 10000.0, projection);
        ViewFrustum::lookAt(c.eye, c.target, up, modelView);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(c.fieldOfView, c.aspect, 0.5, 10000.0);
        glGetDoublev(GL_PROJECTION_MATRIX, glProjection);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(c.eye[0], c.eye[1], c.eye[2], c.target[0], c.target[1], c.target[2], up[0], up[1], up[2]);
        glGetDoublev(GL_MODELVIEW_MATRIX, glModelView);
        glLoadIdentity();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        for (int n = 0; n < 16; ++n) {
            // Single precision, relative to the largest entry of the column's scale.
            EXPECT_NEAR(projection[n], glProjection[n], 1e-6 * (1.0 + std::fabs(glProjection[n]))) << "projection " << n;
            const double scale = n >= 12 ? 1.0 + std::fabs(c.eye[0]) + std::fabs(c.eye[1]) + std::fabs(c.eye[2]) : 1.0;
            EXPECT_NEAR(modelView[n], glModelView[n], 1e-6 * scale) << "model-view " << n;
        }
    }
}
