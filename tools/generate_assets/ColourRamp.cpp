/*
 * Maps a number to a colour by linear interpolation between stops, each a position and a colour,
 * taken in ascending order; values at or beyond either end take that end's colour, and an empty
 * ramp gives black.
 */
#include "ColourRamp.hpp"

#include <cmath>
#include <cstdint>
#include <utility>

ColourRamp::ColourRamp(std::vector<Stop> stops) : stops(std::move(stops)) {}

namespace {

// The difference is taken in int, so falling channels work: from 200 to 100 at t 0.25 gives 175.
std::uint8_t lerpChannel(std::uint8_t from, std::uint8_t to, double t) {
    return static_cast<std::uint8_t>(std::lround(from + (to - from) * t));
}

}  // namespace

sf::Color ColourRamp::colourAt(double value) const {
    if (stops.empty()) return sf::Color::Black;
    if (value <= stops.front().position) return stops.front().colour;
    if (value >= stops.back().position) return stops.back().colour;
    for (std::size_t i = 1; i < stops.size(); ++i) {
        const Stop& high = stops[i];
        // The first stop at or above the value and the stop before it bracket it; the earlier
        // checks keep t within (0, 1].
        if (value > high.position) continue;
        const Stop& low = stops[i - 1];
        double span = high.position - low.position;
        double t = span > 0.0 ? (value - low.position) / span : 1.0;
        return sf::Color(lerpChannel(low.colour.r, high.colour.r, t),
                         lerpChannel(low.colour.g, high.colour.g, t),
                         lerpChannel(low.colour.b, high.colour.b, t));
    }
    return stops.back().colour;
}
