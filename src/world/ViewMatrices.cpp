#include "world/ViewMatrices.hpp"

#include <GL/glew.h>

#include <cmath>

#include "common/GlCheck.hpp"
#include "world/Camera.hpp"

namespace {
// GLU's value of pi, with which it turns the field of view into radians.
constexpr double gluPi = 3.14159265358979323846;

// In place, in single precision, as GLU normalises; a zero vector stays as it is.
void normalise(float v[3]) {
    const float length = static_cast<float>(std::sqrt(static_cast<double>(v[0] * v[0] + v[1] * v[1] + v[2] * v[2])));
    if (length == 0.0f) return;
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
}

void cross(const float a[3], const float b[3], float c[3]) {
    c[0] = a[1] * b[2] - a[2] * b[1];
    c[1] = a[2] * b[0] - a[0] * b[2];
    c[2] = a[0] * b[1] - a[1] * b[0];
}
}  // namespace

ViewMatrices ViewMatrices::compute(double fieldOfView, double aspect, double nearPlane, double farPlane,
                                   const double eye[3], const double target[3], const double up[3]) {
    ViewMatrices matrices;
    // The perspective in double precision, as GLU builds it, then rounded once to single precision
    // as OpenGL stores it: cot(fov / 2) on the diagonal, the depth range mapped to -1 .. 1.
    const double half = fieldOfView / 2.0 * gluPi / 180.0;
    const double cotangent = std::cos(half) / std::sin(half);
    const double depth = farPlane - nearPlane;
    float* p = matrices.projectionMatrix;
    for (int n = 0; n < 16; ++n) p[n] = 0.0f;
    p[0] = static_cast<float>(cotangent / aspect);
    p[5] = static_cast<float>(cotangent);
    p[10] = static_cast<float>(-(farPlane + nearPlane) / depth);
    p[11] = -1.0f;
    p[14] = static_cast<float>(-2.0 * nearPlane * farPlane / depth);

    // The look-at rotation in single precision: rows side, up and -forward.
    float forward[3] = {static_cast<float>(target[0] - eye[0]), static_cast<float>(target[1] - eye[1]),
                        static_cast<float>(target[2] - eye[2])};
    const float upward[3] = {static_cast<float>(up[0]), static_cast<float>(up[1]), static_cast<float>(up[2])};
    normalise(forward);
    float side[3], newUp[3];
    cross(forward, upward, side);
    normalise(side);
    cross(side, forward, newUp);
    float* m = matrices.viewMatrix;
    for (int n = 0; n < 16; ++n) m[n] = (n % 5 == 0) ? 1.0f : 0.0f;
    for (int column = 0; column < 3; ++column) {
        m[column * 4 + 0] = side[column];
        m[column * 4 + 1] = newUp[column];
        m[column * 4 + 2] = -forward[column];
    }
    // Then the translation by -eye, rounded to single precision and multiplied on as OpenGL does it.
    const float x = static_cast<float>(-eye[0]), y = static_cast<float>(-eye[1]), z = static_cast<float>(-eye[2]);
    for (int row = 0; row < 4; ++row) m[12 + row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row];
    return matrices;
}

ViewMatrices ViewMatrices::of(const Camera& camera) {
    const double eye[3] = {camera.position.x, camera.position.y, camera.position.z};
    const double target[3] = {camera.lookTarget.x, camera.lookTarget.y, camera.lookTarget.z};
    const double up[3] = {0.0, 1.0, 0.0};
    return compute(camera.fieldOfView, camera.aspect, camera.nearPlane, camera.farPlane, eye, target, up);
}

void ViewMatrices::load() const {
    GL_CHECK(glMatrixMode(GL_PROJECTION));
    GL_CHECK(glLoadMatrixf(projectionMatrix));
    GL_CHECK(glMatrixMode(GL_MODELVIEW));
    GL_CHECK(glLoadMatrixf(viewMatrix));
}

ViewFrustum ViewMatrices::frustum() const {
    double projection[16], view[16];
    for (int n = 0; n < 16; ++n) {
        projection[n] = projectionMatrix[n];
        view[n] = viewMatrix[n];
    }
    return ViewFrustum(projection, view);
}
