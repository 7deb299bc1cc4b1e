#include "common/DrawingWay.hpp"

#include <GL/glew.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>

namespace {
std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string glString(GLenum name) {
    const GLubyte* text = glGetString(name);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

// Whether the space-separated list names the extension, as a whole word.
bool listed(const std::string& extensions, const char* name) {
    std::istringstream words(extensions);
    std::string word;
    while (words >> word) {
        if (word == name) return true;
    }
    return false;
}

// Bits of the occlusion query's sample counter, 0 where the context cannot count samples. A context
// that claims 1.5 without occlusion queries (Mesa with the extension taken away) rejects the target
// with GL_INVALID_ENUM: that error is the answer here, so it is cleared rather than left for the
// next checked call to report.
GLint samplesPassedCounterBits() {
    GLint bits = 0;
    glGetQueryiv(GL_SAMPLES_PASSED, GL_QUERY_COUNTER_BITS, &bits);
    for (int drained = 0; drained < 16; ++drained) {
        if (glGetError() == GL_NO_ERROR) break;
    }
    return bits;
}
}  // namespace

DrawingKind automaticDrawingKind(const std::string& renderer, const std::string& vendor) {
    // Renderers that rasterise on the CPU name themselves so in GL_RENDERER; GDI's is known by
    // its vendor and renderer "GDI Generic".
    static const char* const softwareNames[] = {"llvmpipe", "softpipe", "swrast", "software rasterizer",
                                                "swiftshader", "gdi generic", "lavapipe"};
    const std::string text = lowerCase(renderer) + "\n" + lowerCase(vendor);
    for (const char* name : softwareNames) {
        if (text.find(name) != std::string::npos) return DrawingKind::software;
    }
    return DrawingKind::gpu;
}

DrawingKind chosenDrawingKind(const char* forced, const std::string& renderer, const std::string& vendor,
                              std::string& complaint) {
    complaint.clear();
    const DrawingKind automatic = automaticDrawingKind(renderer, vendor);
    if (forced == nullptr || *forced == '\0') return automatic;
    for (DrawingKind kind : {DrawingKind::reference, DrawingKind::gpu, DrawingKind::software}) {
        if (std::strcmp(forced, drawingKindName(kind)) == 0) return kind;
    }
    complaint = std::string(drawingVariable) + "=" + forced + " is not reference, gpu or software; drawing the " +
                drawingKindName(automatic) + " way";
    return automatic;
}

const char* drawingKindName(DrawingKind kind) {
    switch (kind) {
        case DrawingKind::reference: return "reference";
        case DrawingKind::gpu: return "gpu";
        default: return "software";
    }
}

bool contextVersionAtLeast(const std::string& version, int major, int minor) {
    // "major.minor" opens the string on desktop OpenGL; anything else reads as no version.
    std::istringstream text(version);
    int contextMajor = 0, contextMinor = 0;
    char dot = 0;
    if (!(text >> contextMajor >> dot >> contextMinor) || dot != '.') return false;
    return contextMajor > major || (contextMajor == major && contextMinor >= minor);
}

DrawingWay DrawingWay::decide(DrawingKind wanted, const DriverFacts& facts, HiddenBlockCounts counts) {
    DrawingWay way;
    Decisions& d = way.decisions;
    d.kind = wanted;
    d.samples = facts.samples;
    if (wanted == DrawingKind::reference) return way;
    const bool multisampled = facts.samples > 1;
    d.skyUnblended = true;
    d.cullOutsideView = true;
    d.opaqueTerrainUnblended = true;
    d.topRowInLayers = true;
    if (wanted == DrawingKind::gpu) return way;
    d.clearColourInsideView = false;
    d.lateDepthTest = multisampled;
    // Without multisampling a hidden fragment is rejected before it is shaded, so hidden blocks cost
    // little and testing them would cost more than leaving them out saves. Without queries there
    // is nothing to test with.
    d.testHiddenBlocks = multisampled && facts.queries;
    // Where the driver offers it, the driver uses the counts (conditional rendering) and the program
    // never waits for them. Measured on llvmpipe it is as fast as reading them back (it waits inside
    // the driver for the same rasterisation); the benchmark compares both.
    d.conditionalRendering =
        d.testHiddenBlocks && facts.conditionalRendering && counts != HiddenBlockCounts::readBack;
    d.conditionalRenderingNv = d.conditionalRendering && facts.conditionalRenderingNv;
    return way;
}

DriverFacts DrawingWay::currentFacts() {
    DriverFacts facts;
    facts.renderer = glString(GL_RENDERER);
    facts.vendor = glString(GL_VENDOR);
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    facts.samples = samples;
    // The version and the extensions are read from the context's own strings, not from GLEW's flags:
    // with glewExperimental, GLEW raises a version's or an extension's flag wherever the loader
    // resolves its entry points, and Mesa resolves every name on any context, so a 2.1 context
    // would pass for 3.0.
    const std::string version = glString(GL_VERSION);
    // The program calls the core names; a driver below 1.5 may offer them only under ARB names.
    // OpenGL lets a driver offer the entry points with a counter of no bits, whose count is always
    // zero (Mesa's vc4 driver for the Raspberry Pi 3 and older has stubbed its queries so): every
    // tested block would be left out.
    facts.queries = contextVersionAtLeast(version, 1, 5) && glGenQueries != nullptr &&
                    glGetQueryObjectuiv != nullptr && glGetQueryiv != nullptr && samplesPassedCounterBits() > 0;
    // OpenGL 3.0's names only where the context is 3.0 or newer. Below 3.0 GL_EXTENSIONS is the
    // whole list; from 3.0 on the core names are there and the list is not needed.
    const bool core = contextVersionAtLeast(version, 3, 0) && glBeginConditionalRender != nullptr;
    const bool nv = !core && listed(glString(GL_EXTENSIONS), "GL_NV_conditional_render") &&
                    glBeginConditionalRenderNV != nullptr;
    facts.conditionalRendering = facts.queries && (core || nv);
    facts.conditionalRenderingNv = facts.conditionalRendering && !core;
    return facts;
}

DrawingWay DrawingWay::fromCurrentContext() {
    const DriverFacts facts = currentFacts();
    std::string complaint;
    const DrawingKind kind = chosenDrawingKind(std::getenv(drawingVariable), facts.renderer, facts.vendor, complaint);
    if (!complaint.empty()) std::cerr << complaint << std::endl;
    return decide(kind, facts);
}
