/*
 * Turns mouse offsets into yaw and pitch, and held keys into motion. Turning only sets
 * viewChanged. move recomputes lookTarget from position and viewDirection only when the eye moved
 * or viewChanged is set, so a turn reaches lookTarget at the next move.
 */
#include "world/Camera.hpp"

#include <cmath>

double degreesToRadians(double degrees) { return degrees * 3.141592653589 / 180.0; }

Camera::Camera() { lookTarget = position + viewDirection(); }

Imath::V3d Camera::viewDirection() const {
    const double yawRadians = degreesToRadians(yaw);
    const double pitchRadians = degreesToRadians(pitch);
    return Imath::V3d(std::cos(yawRadians) * std::cos(pitchRadians), std::sin(pitchRadians),
                      std::sin(yawRadians) * std::cos(pitchRadians));
}

void Camera::addYaw(double pixels) {
    const double step = sensitivity * pixels;
    const double turned = yaw + step;
    // The wrap restarts from the opposite limit plus the whole step.
    if (turned >= 180.0) {
        // Example: yaw 179 and a step of 3 give turned 182, so yaw becomes -177.
        yaw = -180.0 + step;
    } else if (turned <= -180.0) {
        yaw = 180.0 + step;
    } else {
        yaw = turned;
    }
    viewChanged = true;
}

void Camera::addPitch(double pixels) {
    const double tilted = pitch + sensitivity * pixels;
    // A refused step still sets viewChanged, so the next move recomputes an unchanged target.
    if (std::fabs(tilted) <= maximumPitch) pitch = tilted;
    viewChanged = true;
}

void Camera::move(double dt) {
    const double distance = speed * dt;
    bool moved = false;

    // Forward wins when both keys are held. It follows the pitched view direction, so it also
    // changes height.
    if (moveForward) {
        position += viewDirection() * distance;
        moved = true;
    } else if (moveBackward) {
        position -= viewDirection() * distance;
        moved = true;
    }

    if (strafeLeft || strafeRight) {
        // Strafing is horizontal: a quarter turn from the heading, height unchanged.
        const double heading = strafeLeft ? yaw - 90.0 : yaw + 90.0;
        const double radians = degreesToRadians(heading);
        position += Imath::V3d(std::cos(radians), 0.0, std::sin(radians)) * distance;
        // This gives yaw back. At yaw -90, strafing right uses heading 0, moves along +x and
        // restores -90.
        yaw = strafeLeft ? heading + 90.0 : heading - 90.0;
        moved = true;
    }

    if (!moved && !viewChanged) return;
    lookTarget = position + viewDirection();
    viewChanged = false;
}
