#include "terrain/field/TerrainDrawing.hpp"

#include "common/GlCheck.hpp"
#include "terrain/field/LateDepthTest.hpp"
#include "terrain/field/Terrain.hpp"
#include "terrain/mesh/Block.hpp"

TerrainDrawing::TerrainDrawing(const Terrain& drawn) : terrain(drawn) {}

TerrainDrawing::~TerrainDrawing() {
    if (fineCoverageQuery != 0) GL_CHECK(glDeleteQueries(1, &fineCoverageQuery));
}

void TerrainDrawing::draw(const DrawingWay& way, const ViewFrustum& view, double viewSamples) {
    if (!terrain.built()) return;
    // A block fading in blends with the sky behind it. Once every block is opaque, so is every
    // fragment (the blocks' colour and the texture have full alpha), and blending would give back
    // the incoming colour: the samples are written without it.
    const bool unblended = way.opaqueTerrainUnblended() && terrain.everyBlockOpaque();
    if (unblended) GL_CHECK(glDisable(GL_BLEND));
    GL_CHECK(glBindTexture(GL_TEXTURE_3D, terrain.texture));
    frameViewSamples = viewSamples;
    for (int ring : {fineRing, middleRing, coarseRing}) drawRing(ring, way, view);
    // Drawing every block leaves the last one's colour current already.
    if (way.cullOutsideView()) applyLastBlockColour();
    GL_CHECK(glBindTexture(GL_TEXTURE_3D, 0));
    if (unblended) GL_CHECK(glEnable(GL_BLEND));
}

void TerrainDrawing::applyLastBlockColour() const {
    const std::vector<Block*>& coarse = terrain.blocksOfRing(coarseRing);
    if (!coarse.empty()) coarse.back()->applyColour();
}

void TerrainDrawing::drawRing(int ring, const DrawingWay& way, const ViewFrustum& view) {
    const std::vector<Block*>& blocks = terrain.blocksOfRing(ring);
    if (!way.cullOutsideView()) {
        for (Block* block : blocks) block->draw();
        return;
    }
    if (ring != fineRing && way.testHiddenBlocks() && hiddenBlocksTested) {
        occlusions[ring].testHidden(blocks, view);
        const LateDepthTest lateDepth(way.lateDepthTest());
        occlusions[ring].drawVisible(blocks, way);
        return;
    }
    const LateDepthTest lateDepth(way.lateDepthTest());
    // The fine ring's coverage decides whether the next frame tests hidden blocks; it is counted
    // only where that test can run.
    const bool measureCoverage = way.testHiddenBlocks() && ring == fineRing;
    if (ring == fineRing && !way.testHiddenBlocks()) hiddenBlocksTested = false;
    if (measureCoverage) {
        if (fineCoverageQuery == 0) GL_CHECK(glGenQueries(1, &fineCoverageQuery));
        if (fineCoverageQueryPending) {
            // The last frame's count: that frame has been presented, so on the rasterisers that
            // take this way it is ready.
            GLuint passed = 0;
            GL_CHECK(glGetQueryObjectuiv(fineCoverageQuery, GL_QUERY_RESULT, &passed));
            hiddenBlocksTested = hiddenBlockTestPays(passed, lastCoverageSamples);
        }
        GL_CHECK(glBeginQuery(GL_SAMPLES_PASSED, fineCoverageQuery));
    }
    // A block's mesh lies inside the box it was built in, which the block records when its mesh is
    // uploaded: a block being rebuilt elsewhere keeps drawing its previous mesh there.
    for (Block* block : blocks) {
        if (!view.outside(block->drawnBox)) block->draw();
    }
    if (measureCoverage) {
        GL_CHECK(glEndQuery(GL_SAMPLES_PASSED));
        fineCoverageQueryPending = true;
        lastCoverageSamples = frameViewSamples * way.samples();
    }
}

bool TerrainDrawing::hiddenBlockTestPays(GLuint finePassedSamples, double viewSamples) {
    // An empty viewport (a minimised window) has nothing to hide.
    return viewSamples > 0.0 && static_cast<double>(finePassedSamples) >= 0.5 * viewSamples;
}
