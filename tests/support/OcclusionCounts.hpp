#pragma once
// What the hidden-block tests left out in the last frame, counted for tests from the queries a
// BlockOcclusion exposes. Main thread, with the OpenGL context current.
#include <GL/glew.h>

#include "terrain/field/BlockOcclusion.hpp"

// How many blocks in view the last frame left out as hidden in one ring: those tested whose count
// is zero, whether the program read the counts or the driver used them. Reading the counts waits
// for the frame's rasterisation.
inline int blocksLeftOut(const BlockOcclusion& occlusion) {
    int leftOut = 0;
    for (GLuint query : occlusion.testedQueries()) {
        GLuint passed = 0;
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &passed);
        if (passed == 0) ++leftOut;
    }
    return leftOut;
}
