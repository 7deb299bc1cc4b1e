#include "terrain/field/ViewFrustum.hpp"

#include <cmath>

namespace {
// Relative margin of the plane tests. OpenGL clips and rasterises in single precision (about 6e-8
// relative, a few roundings per coordinate); a corner counts as beyond a plane only when it is
// beyond it by a hundred times that.
constexpr double planeMargin = 1e-5;
}  // namespace

ViewFrustum::ViewFrustum(const double projection[16], const double modelView[16]) {
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += projection[k * 4 + row] * modelView[column * 4 + k];
            clip[column * 4 + row] = sum;
        }
    }
}

bool ViewFrustum::outside(const MeshBox& box) const {
    // Clip coordinates of the eight corners. The clip volume is -w <= x, y, z <= w, an intersection
    // of half-spaces that are linear in the corner's homogeneous coordinates, so a box whose eight
    // corners all lie beyond one plane lies wholly beyond it, behind the eye included.
    double corners[8][4];
    for (int corner = 0; corner < 8; ++corner) {
        const double x = (corner & 1) ? box.maxX : box.minX;
        const double y = (corner & 2) ? box.maxY : box.minY;
        const double z = (corner & 4) ? box.maxZ : box.minZ;
        for (int row = 0; row < 4; ++row) {
            corners[corner][row] = clip[row] * x + clip[4 + row] * y + clip[8 + row] * z + clip[12 + row];
        }
    }
    // Plane p: axis p / 2 against +w (p odd) or -w (p even).
    for (int plane = 0; plane < 6; ++plane) {
        const int axis = plane / 2;
        const double sign = (plane % 2 == 0) ? -1.0 : 1.0;
        bool allBeyond = true;
        for (int corner = 0; corner < 8 && allBeyond; ++corner) {
            const double c = sign * corners[corner][axis];
            const double w = corners[corner][3];
            // Beyond the plane c <= w by more than the margin.
            allBeyond = c - w > planeMargin * (std::fabs(c) + std::fabs(w));
        }
        if (allBeyond) return true;
    }
    return false;
}

void ViewFrustum::perspective(double fieldOfView, double aspect, double nearPlane, double farPlane,
                              double out[16]) {
    // As GLU builds it: cot(fov / 2) on the diagonal, the depth range mapped to -1 .. 1.
    const double half = fieldOfView / 2.0 * 3.14159265358979323846 / 180.0;
    const double cotangent = std::cos(half) / std::sin(half);
    const double depth = farPlane - nearPlane;
    for (int n = 0; n < 16; ++n) out[n] = 0.0;
    out[0] = cotangent / aspect;
    out[5] = cotangent;
    out[10] = -(farPlane + nearPlane) / depth;
    out[11] = -1.0;
    out[14] = -2.0 * nearPlane * farPlane / depth;
}

void ViewFrustum::lookAt(const double eye[3], const double target[3], const double up[3], double out[16]) {
    auto normalise = [](double v[3]) {
        const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (length == 0.0) return;
        for (int n = 0; n < 3; ++n) v[n] /= length;
    };
    auto cross = [](const double a[3], const double b[3], double c[3]) {
        c[0] = a[1] * b[2] - a[2] * b[1];
        c[1] = a[2] * b[0] - a[0] * b[2];
        c[2] = a[0] * b[1] - a[1] * b[0];
    };
    double forward[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    normalise(forward);
    double side[3], newUp[3];
    cross(forward, up, side);
    normalise(side);
    cross(side, forward, newUp);
    // Rows side, up and -forward, then the translation by -eye.
    const double rows[3][3] = {{side[0], side[1], side[2]},
                               {newUp[0], newUp[1], newUp[2]},
                               {-forward[0], -forward[1], -forward[2]}};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) out[column * 4 + row] = rows[row][column];
        out[12 + row] = -(rows[row][0] * eye[0] + rows[row][1] * eye[1] + rows[row][2] * eye[2]);
        out[row * 4 + 3] = 0.0;
    }
    out[15] = 1.0;
}
