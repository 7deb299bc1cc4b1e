#pragma once
// How frames are drawn on this driver: decided once, when the OpenGL context exists, and asked by
// the drawing code through the named decisions below. Three ways give the same pixels:
//   - reference: the literal order (clear, the sky cube blended, every block blended, the top row
//     button after button), kept as the oracle the tests and benchmarks compare to;
//   - gpu: what is good on any hardware driver and reads nothing back during a frame;
//   - software: tuned for a software rasteriser (Mesa's llvmpipe and the like), where a fragment
//     costs CPU time and a wait for the rasteriser costs little.
// A way is a value that only decide builds, so every way in use obeys its rules; nobody can switch
// one decision on or off by itself. The program knows its own state, so no decision and no frame
// re-reads OpenGL state it set itself.
// Pure data and pure functions apart from currentFacts and fromCurrentContext; main thread only.
#include <string>

enum class DrawingKind { reference, gpu, software };

// What the context offers, read once at start-up.
struct DriverFacts {
    std::string renderer;  // GL_RENDERER
    std::string vendor;    // GL_VENDOR
    int samples = 0;       // GL_SAMPLES of the window's framebuffer
    bool queries = false;  // glGenQueries and friends (OpenGL 1.5) with a sample counter of some bits
    bool conditionalRendering = false;  // glBeginConditionalRender: OpenGL 3.0, or NV_conditional_render
    bool conditionalRenderingNv = false;  // only the NV entry points are there
};

// How the software way uses the counts of its hidden-block tests. The program takes `automatic`:
// the driver uses them where it offers conditional rendering, else the program reads them back.
// Tests and benchmarks name one of the others to compare the two; where the driver offers no
// conditional rendering, asking for it gives the counts read back.
enum class HiddenBlockCounts { automatic, readBack, conditionalRendering };

// Names the environment variable that forces a way: "reference", "gpu" or "software".
constexpr const char* drawingVariable = "QUILLMOOR_DRAWING";

// The way a driver gets by its renderer and vendor strings: software rasterisers (llvmpipe,
// softpipe, swrast, SwiftShader, Microsoft's GDI renderer and the like) the software way, anything
// else the gpu way.
DrawingKind automaticDrawingKind(const std::string& renderer, const std::string& vendor);
// The forced way for a value of QUILLMOOR_DRAWING, or the automatic one when the value is null or
// empty. An unknown value sets `complaint` to one line for standard error and gives the automatic way.
DrawingKind chosenDrawingKind(const char* forced, const std::string& renderer, const std::string& vendor,
                              std::string& complaint);
const char* drawingKindName(DrawingKind kind);
// Whether a context whose GL_VERSION reads `version` ("2.1 Mesa 22.3.6", "4.5 (Compatibility
// Profile) Mesa 22.3.6") is OpenGL major.minor or newer; a string that does not open with
// "major.minor" is no version.
bool contextVersionAtLeast(const std::string& version, int major, int minor);

class DrawingWay {
public:
    // The decisions of `wanted` on a driver with `facts`. A way whose entry points are missing
    // falls back: the software way to the gpu way's terrain when there are no queries, and to
    // reading the counts back when there is no conditional rendering.
    static DrawingWay decide(DrawingKind wanted, const DriverFacts& facts,
                             HiddenBlockCounts counts = HiddenBlockCounts::automatic);
    // The facts of the current context, and the way QUILLMOOR_DRAWING or the strings choose; an
    // unknown value of the variable prints one line on standard error.
    static DriverFacts currentFacts();
    static DrawingWay fromCurrentContext();

    DrawingKind kind() const { return decisions.kind; }
    // Of the window's framebuffer; more than 1 means multisampled.
    int samples() const { return decisions.samples; }
    bool clearColourInsideView() const { return decisions.clearColourInsideView; }
    bool skyUnblended() const { return decisions.skyUnblended; }
    bool cullOutsideView() const { return decisions.cullOutsideView; }
    bool opaqueTerrainUnblended() const { return decisions.opaqueTerrainUnblended; }
    bool lateDepthTest() const { return decisions.lateDepthTest; }
    bool testHiddenBlocks() const { return decisions.testHiddenBlocks; }
    bool conditionalRendering() const { return decisions.conditionalRendering; }
    bool conditionalRenderingNv() const { return decisions.conditionalRenderingNv; }
    bool topRowInLayers() const { return decisions.topRowInLayers; }

private:
    DrawingWay() = default;

    struct Decisions {
        DrawingKind kind = DrawingKind::reference;
        int samples = 0;
        // Colour, depth and stencil are cleared over the whole window. Otherwise depth and stencil
        // are, and the colour only outside the viewport: the sky cube, opaque and around the eye,
        // writes every sample inside it, so the colour cleared there would be overwritten before
        // anyone sees it.
        bool clearColourInsideView = true;
        // The sky cube is written without blending and without fog: its colour has full alpha, so
        // blending over anything gives back its own colour, and it lies far inside the fog's start,
        // so fog leaves its colour as it is.
        bool skyUnblended = false;
        // Blocks whose boxes lie wholly outside the view volume are skipped: by a margin wider than
        // the pipeline's rounding, no vertex of theirs reaches a sample, so no sample changes.
        bool cullOutsideView = false;
        // Once every block has faded in, the terrain is written without blending: its colours and
        // the texture have full alpha, so blending would give back the incoming colour.
        bool opaqueTerrainUnblended = false;
        // With multisampling, the terrain's shaded draws run with an alpha test every fragment
        // passes and stencil writes (LateDepthTest), which moves a software rasteriser's depth test
        // after shading. Colour and depth come out the same; the stencil, which nothing else reads,
        // is cleared with every frame. On a GPU the same state turns off early depth testing, so
        // only here.
        bool lateDepthTest = false;
        // With multisampling, middle and coarse blocks hidden under the terrain drawn before them
        // are found with occlusion queries in the same frame and left out (BlockOcclusion). Only a
        // count of zero leaves a block out, and while the terrain is drawn stored depths only come
        // nearer, so such a block would change no sample. A GPU would stall on the counts, so only
        // here.
        bool testHiddenBlocks = false;
        // Only with testHiddenBlocks: the counts are used by the driver itself
        // (glBeginConditionalRender with a wait) rather than read back by the program. The same
        // count of zero leaves the same block out, so the same pixels. Only where the driver
        // offers it (DriverFacts).
        bool conditionalRendering = false;
        bool conditionalRenderingNv = false;  // only with conditionalRendering: the NV entry points
        // The menu's top row goes down body by body and then label by label where no pixel can
        // tell (Interface::topRowDrawsInLayers): one switch between shapes and bitmap text instead
        // of six.
        bool topRowInLayers = false;
    };
    Decisions decisions;
};
