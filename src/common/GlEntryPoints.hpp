#pragma once
// The program calls OpenGL's core names for buffer objects (1.5) and 3D textures (1.2). A driver
// that offers them only as the extensions the start-up checks ask for (ARB_vertex_buffer_object,
// EXT_texture3D) leaves those core names null in GLEW; the extensions' entry points do the same
// with the same arguments, so the core names are pointed at them. Call once, after glewInit, on
// the main thread.
void fillCoreEntryPointsFromExtensions();
