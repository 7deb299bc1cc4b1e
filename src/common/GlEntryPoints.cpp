#include "common/GlEntryPoints.hpp"

#include <GL/glew.h>

void fillCoreEntryPointsFromExtensions() {
    if (__glewGenBuffers == nullptr) __glewGenBuffers = __glewGenBuffersARB;
    if (__glewDeleteBuffers == nullptr) __glewDeleteBuffers = __glewDeleteBuffersARB;
    if (__glewBindBuffer == nullptr) __glewBindBuffer = __glewBindBufferARB;
    if (__glewBufferData == nullptr) __glewBufferData = __glewBufferDataARB;
    // The EXT form declares the internal format as an enum, the core form as an int: same bits.
    if (__glewTexImage3D == nullptr) __glewTexImage3D = reinterpret_cast<PFNGLTEXIMAGE3DPROC>(__glewTexImage3DEXT);
}
