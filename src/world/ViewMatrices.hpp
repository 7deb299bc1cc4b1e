#pragma once
// The projection and view matrices of one frame, computed once from the camera: OpenGL is given
// exactly these (load), and culling tests against exactly these (frustum), so the two cannot
// disagree. They are computed in single precision step by step as gluPerspective and gluLookAt and
// OpenGL's own matrix arithmetic computed them when the program called GLU, so the pixels are the
// ones those gave. Pure arithmetic apart from load; main thread.
#include "terrain/field/ViewFrustum.hpp"

class Camera;

class ViewMatrices {
public:
    // Field of view in degrees (vertical), aspect width / height, distances and points in world
    // units; up need not be a unit vector.
    static ViewMatrices compute(double fieldOfView, double aspect, double nearPlane, double farPlane,
                                const double eye[3], const double target[3], const double up[3]);
    // The camera's perspective, and its eye looking at its look target with y up.
    static ViewMatrices of(const Camera& camera);

    // Replaces the projection matrix and the model-view matrix with these, leaving the model-view
    // matrix current. Reads nothing back.
    void load() const;
    // The view volume of exactly these matrices.
    ViewFrustum frustum() const;

    // Column-major, as OpenGL takes them.
    const float* projection() const { return projectionMatrix; }
    const float* view() const { return viewMatrix; }

private:
    ViewMatrices() = default;

    float projectionMatrix[16];
    float viewMatrix[16];
};
