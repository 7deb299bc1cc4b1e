// Checks the asset generator's pure parts: tileable noise, colour ramps and the synthesiser.
#include "ColourRamp.hpp"
#include "Instruments.hpp"
#include "LoopBuffer.hpp"
#include "MainMusic.hpp"
#include "TileableNoise.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

// sampleTileable must give the same value at coordinate period as at zero on each axis, so the
// tile wraps, and must return the Perlin source unchanged outside the blend band near the far
// edge.
TEST(TileableNoise, OppositeEdgesMatchAndTheInteriorIsTheSourceItself) {
    noise::module::Perlin perlin;
    perlin.SetSeed(7);
    const double period = 5.0;
    for (double t : {0.0, 0.7, 2.5, 4.9}) {
        SCOPED_TRACE(t);
        EXPECT_NEAR(sampleTileable(perlin, period, t, period), sampleTileable(perlin, 0.0, t, period), 1e-9);
        EXPECT_NEAR(sampleTileable(perlin, t, period, period), sampleTileable(perlin, t, 0.0, period), 1e-9);
        // Just inside the far edge the value is already close to the one at the near edge.
        EXPECT_NEAR(sampleTileable(perlin, period - 1e-4, t, period), sampleTileable(perlin, 0.0, t, period), 1e-2);
    }
    // A point 0.01 before the band that starts at period * (1 - tileBlendBand), where no blending
    // applies; the second check also passes 2.0, compared against GetValue's third coordinate.
    double inside = period * (1.0 - tileBlendBand) - 0.01;
    EXPECT_DOUBLE_EQ(sampleTileable(perlin, inside, 1.3, period), perlin.GetValue(inside, 1.3, 0.0));
    EXPECT_DOUBLE_EQ(sampleTileable(perlin, 0.4, inside, period, 2.0), perlin.GetValue(0.4, inside, 2.0));
}

// Stops at 0, 1 and 3: 0.5 is halfway along the first span, giving (50, 150, 100); 2.0 is halfway
// along the second, 100 + 155 / 2 = 177.5 rounding to 178 and likewise 228 and 128; values outside
// the stops hold the end colours.
TEST(ColourRamp, InterpolatesBetweenStopsAndHoldsTheEnds) {
    ColourRamp ramp({{0.0, sf::Color(0, 100, 200)}, {1.0, sf::Color(100, 200, 0)}, {3.0, sf::Color(255, 255, 255)}});
    struct Case {
        double value;
        sf::Color expected;
    };
    for (const Case& c : {Case{-5.0, sf::Color(0, 100, 200)}, Case{0.0, sf::Color(0, 100, 200)},
                          Case{0.5, sf::Color(50, 150, 100)}, Case{1.0, sf::Color(100, 200, 0)},
                          Case{2.0, sf::Color(178, 228, 128)}, Case{9.0, sf::Color(255, 255, 255)}}) {
        sf::Color got = ramp.colourAt(c.value);
        EXPECT_EQ(got, c.expected) << "at " << c.value << " got " << int(got.r) << "," << int(got.g) << "," << int(got.b);
    }
    // A ramp with no stops gives black.
    EXPECT_EQ(ColourRamp({}).colourAt(0.3), sf::Color::Black);
}

// In a 10-frame buffer, frame 13 wraps to 3 and adds to what is there (0.5 + 0.25 = 0.75), and
// frame 29 wraps to 9; peak is the largest absolute sample, 1.0 from the -1.0.
TEST(LoopBuffer, WritesPastTheEndWrapToTheBeginning) {
    LoopBuffer buffer(10);
    buffer.add(3, 0.5f, -0.25f);
    buffer.add(13, 0.25f, 0.0f);
    buffer.add(29, -1.0f, 0.75f);
    EXPECT_FLOAT_EQ(buffer.left[3], 0.75f);
    EXPECT_FLOAT_EQ(buffer.right[3], -0.25f);
    EXPECT_FLOAT_EQ(buffer.left[9], -1.0f);
    EXPECT_FLOAT_EQ(buffer.peak(), 1.0f);
}

// The same note, 220 Hz at gain 0.5 for one second, is played by each of the four voices.
TEST(Instruments, NotesStartAndEndInSilenceAndWrapAroundTheLoop) {
    struct Voice {
        const char* name;
        std::function<void(LoopBuffer&, const Note&)> add;
    };
    for (const Voice& voice : {Voice{"pad", addPad}, Voice{"bass", addBass},
                               Voice{"piano", addElectricPiano}, Voice{"pluck", addPluck}}) {
        SCOPED_TRACE(voice.name);
        Note note;
        note.frequency = 220.0;
        note.gain = 0.5;
        note.seconds = 1.0;

        // Alone in a long buffer: the note fades in from silence and dies away to silence.
        LoopBuffer open(10 * synthSampleRate);
        note.startFrame = 1000;
        voice.add(open, note);
        EXPECT_EQ(open.left[999], 0.0f);
        EXPECT_LT(std::fabs(open.left[1000]) + std::fabs(open.right[1000]), 0.01f);
        // Scan back from the end for the last non-silent frame; it must lie more than half a
        // second after the start and be nearly silent itself.
        std::size_t last = open.frameCount() - 1;
        while (last > 0 && open.left[last] == 0.0f && open.right[last] == 0.0f) --last;
        EXPECT_GT(last, 1000u + synthSampleRate / 2);
        EXPECT_LT(std::fabs(open.left[last]) + std::fabs(open.right[last]), 0.01f);
        EXPECT_GT(open.peak(), 0.05f);

        // Started just before the end of a loop, it carries on from the loop's first frame.
        LoopBuffer loop(3 * synthSampleRate);
        // Start 0.1 s before the end of a 3-second loop, so most of the note has to wrap to the
        // first frames.
        note.startFrame = loop.frameCount() - synthSampleRate / 10;
        voice.add(loop, note);
        float early = 0.0f;
        for (std::size_t i = 0; i < synthSampleRate / 2; ++i) early = std::max(early, std::fabs(loop.left[i]));
        EXPECT_GT(early, 0.05f);
    }
}

// Impulse at 900 with delay 200 in a 1000-frame loop: echoes land at 100 (right, 0.5), 300 (left,
// 0.25), 500, 700, 900 and then 100 again on the left at 0.5^6.
TEST(Instruments, PingPongEchoCrossesChannelsAndWrapsAroundTheLoop) {
    LoopBuffer buffer(1000);
    buffer.add(900, 1.0f, 0.0f);
    addPingPongEcho(buffer, 200, 0.5f, 0.5f);
    // Each echo is half the one before and changes channel; they wrap round the loop end.
    EXPECT_NEAR(buffer.right[100], 0.5, 1e-3);
    EXPECT_NEAR(buffer.left[300], 0.25, 1e-3);
    EXPECT_NEAR(buffer.right[500], 0.125, 1e-3);
    EXPECT_NEAR(buffer.left[100], 0.5 * std::pow(0.5, 5), 1e-3);  // sixth echo, one lap later
    // Frames between echo positions stay empty.
    EXPECT_FLOAT_EQ(buffer.left[200], 0.0f);
    EXPECT_FLOAT_EQ(buffer.right[250], 0.0f);
}

// The loudest sample is 2.0 and the level is 0.5, so 2.0 maps to half of full scale and each unit
// to 8192; the output interleaves left and right, so pcm[4] is frame 2 left.
TEST(MainMusic, PcmIsScaledToThePeakLevelAndSilenceStaysSilent) {
    LoopBuffer buffer(4);
    buffer.left = {0.0f, 0.5f, -2.0f, 1.0f};
    buffer.right = {0.25f, 0.0f, 0.0f, -1.0f};
    std::vector<std::int16_t> pcm = toPcm(buffer, 0.5);
    ASSERT_EQ(pcm.size(), 8u);
    EXPECT_EQ(pcm[4], -16384);  // the loudest sample, left channel of frame 2
    EXPECT_EQ(pcm[6], 8192);
    EXPECT_EQ(pcm[2], 4096);
    EXPECT_EQ(pcm[1], 2048);
    EXPECT_EQ(pcm[7], -8192);

    // A buffer whose peak is zero must still give all zeros.
    LoopBuffer silent(5);
    for (std::int16_t s : toPcm(silent, 0.7)) EXPECT_EQ(s, 0);
}
