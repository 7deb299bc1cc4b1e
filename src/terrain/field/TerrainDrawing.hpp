#pragma once
// Draws the terrain's blocks frame by frame in a drawing way: the one entry point for drawing the
// landscape, and the decisions one frame hands to the next, with the occlusion queries they use.
// Whether the middle and coarse rings are tested for hidden blocks in a frame is decided from the
// fine ring's coverage counted in the frame before. The Terrain streams the blocks and answers
// questions about them; this class only draws them.
// Main thread only, with the OpenGL context current; it reads the Terrain's block lists only once
// the initial build has published them (Terrain::built).
#include <GL/glew.h>

#include "common/DrawingWay.hpp"
#include "terrain/field/BlockOcclusion.hpp"
#include "terrain/field/RingGeometry.hpp"
#include "terrain/field/ViewFrustum.hpp"

class Terrain;

class TerrainDrawing {
public:
    explicit TerrainDrawing(const Terrain& terrain);
    ~TerrainDrawing();  // releases the query names
    TerrainDrawing(const TerrainDrawing&) = delete;
    TerrainDrawing& operator=(const TerrainDrawing&) = delete;

    // Draws the fine, middle and coarse ring with the texture bound, as the way decides; the pixels
    // are the same in every way. The reference way draws every block, blended. With
    // opaqueTerrainUnblended, once every block is opaque the terrain is written without blending.
    // With cullOutsideView, blocks whose boxes lie wholly outside `view` (the view volume of the
    // matrices in force) are skipped, and with testHiddenBlocks so are the middle and coarse blocks
    // that the rings drawn before them hide. viewSamples: the viewport's pixels, which the program
    // set. Called with blending on; leaves it on. Draws nothing before the initial build ends.
    void draw(const DrawingWay& way, const ViewFrustum& view, double viewSamples);
    // One ring's blocks in list order with the texture bound and blending set, as draw does it;
    // the frame-rate benchmark times the rings one by one through it.
    void drawRing(int ring, const DrawingWay& way, const ViewFrustum& view);

    // Whether testing the middle and coarse rings' blocks for being hidden can save more than it
    // costs: when the fine ring passed at least half of the view's samples in the last frame.
    static bool hiddenBlockTestPays(GLuint finePassedSamples, double viewSamples);
    // Whether the middle and coarse rings' blocks are tested for being hidden in this frame; decided
    // by hiddenBlockTestPays from the last frame drawn in a way that tests them.
    bool testsHiddenBlocks() const { return hiddenBlocksTested; }
    // The hidden-block tests of the middle and coarse rings, by ring index.
    const BlockOcclusion& occlusion(int ring) const { return occlusions[ring]; }

private:
    // Makes current the colour that drawing every block leaves behind, the last block's. Every
    // block sets its colour before drawing, so a skipped last block would otherwise leave another
    // one's.
    void applyLastBlockColour() const;

    const Terrain& terrain;
    BlockOcclusion occlusions[ringCount];
    bool hiddenBlocksTested = false;
    // Counts the samples the fine ring passes, read in the next frame.
    GLuint fineCoverageQuery = 0;
    bool fineCoverageQueryPending = false;
    double frameViewSamples = 0.0;     // the viewport's pixels in the frame being drawn
    double lastCoverageSamples = 0.0;  // the samples of the view the pending count was taken in
};
