/*
 * Draws and measures text with the program state's fontSmall and fontLarge through FTGL. Drawing
 * renders at a given pen position. Measuring takes the glyph bounding box of the whole string with
 * the pen at the origin and no extra spacing, and parseNumber reads a number with a string stream.
 */
#include "interface/TextHelpers.hpp"

#include <sstream>

#include "app/ProgramState.hpp"

namespace {
const FTPoint noSpacing(0.0, 0.0, 0.0);

// The box the glyph outlines of text occupy, relative to a pen origin at (0, 0).
FTBBox glyphBox(FTFont& font, const std::string& text) {
    // A length of -1 makes FTGL read the string up to its terminator.
    return font.BBox(text.c_str(), -1, FTPoint(0.0, 0.0, 0.0), noSpacing);
}

TextExtent measureWith(FTFont& font, const std::string& text) {
    const FTBBox box = glyphBox(font, text);
    TextExtent extent;
    // The float extents are truncated toward zero, so a box 12.7 pixels wide measures 12.
    extent.width = static_cast<int>(box.Upper().X() - box.Lower().X());
    extent.height = static_cast<int>(box.Upper().Y() - box.Lower().Y());
    return extent;
}
}  // namespace

void drawText(const std::string& text, double x, double y) {
    fontSmall.Render(text.c_str(), -1, FTPoint(x, y, 0.0), noSpacing);
}

void drawTitleText(const std::string& text, double x, double y) {
    fontLarge.Render(text.c_str(), -1, FTPoint(x, y, 0.0), noSpacing);
}

TextExtent measureText(const std::string& text) { return measureWith(fontSmall, text); }

TextExtent measureTitleText(const std::string& text) { return measureWith(fontLarge, text); }

TextBounds textBounds(const std::string& text, double x, double y) {
    const FTBBox box = glyphBox(fontSmall, text);
    // The origin-relative box is shifted by the pen position, so descenders give a bottom below y.
    return TextBounds{x + box.Lower().X(), y + box.Lower().Y(), x + box.Upper().X(), y + box.Upper().Y()};
}

double parseNumber(const std::string& text) {
    std::istringstream stream(text);
    double value = 0.0;
    // The stream skips leading whitespace and stops at the first character that cannot continue
    // the number: "12.5px" gives 12.5, while "px" gives the sentinel instead of the 0 that a
    // failed extraction stores.
    if (!(stream >> value)) return 2147483647.0;
    return value;
}
