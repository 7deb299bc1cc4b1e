/*
 * Wraps a component's text into display lines and keeps those lines in step with typing and
 * scrolling. wrapText builds the lines from the whole text. recalculate derives the box edges,
 * line height and number of visible lines from the size, then calls wrapText. appendCharacter and
 * deleteLastCharacter edit the text and the lines together, and re-wrap only when a line grows too
 * wide or, checked with linesShowText, the lines no longer read the text. Presses on the two
 * scroll boxes set held flags that update turns into one-line steps of firstLine, and draw shows
 * up to visibleLines lines starting at firstLine.
 */
#include "interface/TextField.hpp"

#include <cstring>

#include "common/GlCheck.hpp"
#include "interface/TextHelpers.hpp"

// The null character is ruled out explicitly because strchr also finds the string's own
// terminator, which would otherwise make '\0' count as a separator.
bool isWrapSeparator(char c) {
    static const char separators[] = " \t\\.,:;()[]{}+-*/=";
    return c != '\0' && std::strchr(separators, c) != nullptr;
}

namespace {
bool widerThan(const std::string& candidate, int limit) { return measureText(candidate).width > limit; }

// Closes the current line at a newline or at the end of the text.
void finishLine(std::vector<std::string>& lines, std::string& line, std::string& word, int limit) {
    if (widerThan(line + word, limit)) {
        lines.push_back(line);
        lines.push_back(word);
    } else {
        lines.push_back(line + word);
    }
    line.clear();
    word.clear();
}
}  // namespace

// Trace for "ab cd\nef", where "ab " fits the limit and "ab cd" does not: the space moves "ab "
// onto the line, the newline finds "ab cd" too wide and emits "ab " and "cd", and the end emits
// "ef", giving {"ab ", "cd", "ef"}.
std::vector<std::string> wrapText(const std::string& text, int limit) {
    std::vector<std::string> lines;
    std::string line;
    std::string word;
    for (char c : text) {
        if (c == '\n') {
            finishLine(lines, line, word, limit);
        } else if (isWrapSeparator(c)) {
            // A separator stays with the word before it. The whole word moves to a new line when
            // it does not fit after what the line already holds, and a word is never split,
            // however wide.
            word += c;
            if (widerThan(line + word, limit)) {
                lines.push_back(line);
                line.clear();
            }
            line += word;
            word.clear();
        } else {
            word += c;
        }
    }
    // finishLine always pushes, so even an empty text yields at least one line.
    finishLine(lines, line, word, limit);
    return lines;
}

// One cursor walks the text across all lines. With the lines above, "ab " and "cd" match positions
// 0 to 4, the break before "ef" consumes the newline at 5, and the walk ends at the text's length,
// so the result is true.
bool linesShowText(const std::vector<std::string>& lines, const std::string& text) {
    std::size_t position = 0;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        for (char c : lines[index]) {
            if (position == text.size() || text[position] != c) return false;
            ++position;
        }
        // A break between two lines either stands for a line break of the text or is a wrap.
        const bool lastLine = index + 1 == lines.size();
        if (!lastLine && position < text.size() && text[position] == '\n') ++position;
    }
    // Text left over makes the result false. For example, lines {"ab"} against "ab\n" stop at
    // position 2 of 3.
    return position == text.size();
}

// The base starts at zero position and size, and setPosition and setSize then set them.
// scrollTimer starts at the ready value, so a box held later steps at the next update.
TextField::TextField(const std::string& name, const std::string& text, bool editable)
    : InterfaceComponent(name, text, textFieldType, 0, 0, 0, 0),
      firstLine(0),
      lineHeight(0),
      visibleLines(1),
      scrollUpHeld(false),
      scrollDownHeld(false),
      scrollTimer(textFieldScrollReady),
      focused(false),
      editable(editable) {
    setPosition(0, 0);
    setSize(textFieldDefaultWidth, textFieldDefaultHeight);
}

void TextField::recalculate() {
    right = x + width;
    top = y + height;
    // Lines wrap 20 pixels narrower than the box, while typing re-wraps only at 15 pixels from the
    // edge, so typed characters get a few pixels before a re-wrap.
    lines = wrapText(text, width - textFieldWrapMargin);
    lineHeight = measureText("A").height + textFieldLineGap;
    // Example: a height of 200 and a line height of 15 give (200 - 10) / 15 = 12 visible lines. A
    // box too low for one line still shows one.
    visibleLines = (height - textFieldVerticalPadding) / lineHeight;
    if (visibleLines < 1) visibleLines = 1;
}

void TextField::setText(const std::string& newText) {
    text = newText;
    recalculate();
}

// The comparisons are strict, so a point on a box's edge, including the field's right or top edge,
// is outside it.
bool TextField::insideUpBox(int mouseX, int mouseY) const {
    return right - textFieldScrollBoxSize < mouseX && mouseX < right && top - textFieldScrollBoxSize < mouseY &&
           mouseY < top;
}

bool TextField::insideDownBox(int mouseX, int mouseY) const {
    return right - textFieldScrollBoxSize < mouseX && mouseX < right && y < mouseY &&
           mouseY < y + textFieldScrollBoxSize;
}

InterfaceComponent* TextField::onMouseButton(int button, int action, int mouseX, int mouseY) {
    if (button != leftMouseButton) return nullptr;
    if (action == mousePressAction) {
        // The scroll boxes are checked before the field's own area, so a press on them scrolls
        // without touching the focus.
        if (insideUpBox(mouseX, mouseY)) {
            scrollTimer = textFieldScrollReady;
            scrollUpHeld = true;
            return nullptr;
        }
        if (insideDownBox(mouseX, mouseY)) {
            scrollTimer = textFieldScrollReady;
            scrollDownHeld = true;
            return nullptr;
        }
        // A press outside drops the focus. A press inside a read-only field leaves the focus as it
        // was.
        if (!contains(mouseX, mouseY)) {
            focused = false;
        } else if (editable) {
            focused = true;
            scrollToEnd();
            // Returning the field itself is how a press reports that it took the keyboard focus;
            // every other path returns null.
            return this;
        }
        scrollTimer = textFieldScrollReady;
        return nullptr;
    }
    // Any action other than a press, a release included, ends both held scrolls.
    scrollUpHeld = false;
    scrollDownHeld = false;
    scrollTimer = textFieldScrollReady;
    return nullptr;
}

void TextField::onMouseMove(int, int) {}

void TextField::onMouseDrag(int, int) {}

void TextField::update(double dt) {
    // Between steps the timer only accumulates, so a held box steps at the first update after
    // textFieldScrollInterval seconds have gathered.
    if (scrollTimer < textFieldScrollInterval) {
        scrollTimer += dt;
        return;
    }
    // With both boxes held, scrolling down wins.
    if (scrollDownHeld) {
        scrollDownOne();
    } else if (scrollUpHeld && firstLine > 0) {
        --firstLine;
    }
    scrollTimer = 0.0;
}

void TextField::scrollDownOne() {
    // Example: 20 lines with 12 visible stop at firstLine 8, where the last line is the bottom one
    // shown.
    if (firstLine + visibleLines < static_cast<int>(lines.size())) ++firstLine;
}

void TextField::scrollToEnd() {
    // The same example gives 20 - 12 = 8. With fewer lines than fit, the difference is negative
    // and firstLine becomes 0.
    const int end = static_cast<int>(lines.size()) - visibleLines;
    firstLine = end > 0 ? end : 0;
}

void TextField::appendCharacter(char c) {
    if (lines.empty()) lines.emplace_back();
    lines.back() += c;
    text += c;
    // Only the last line is measured against the 15-pixel margin. Crossing it re-wraps the whole
    // text, which may move the last word to a new line.
    if (measureText(lines.back()).width > width - textFieldTypingMargin) recalculate();
    scrollToEnd();
}

void TextField::deleteLastCharacter() {
    if (lines.empty() || text.empty()) return;
    const std::size_t length = lines.back().size();
    // A single empty line with a non-empty text has nothing on screen to erase.
    if (length == 0 && lines.size() == 1) return;
    text.pop_back();
    if (length == 1 && lines.size() > 1 && !text.empty() && text.back() == '\n') {
        // The text now ends in a line break, so the line after it exists and is empty: keep it,
        // and the next character lands on its own line.
        lines.back().clear();
    } else if (length <= 1 && lines.size() > 1) {
        // A last line holding one character, or none, goes away with the erased character.
        lines.pop_back();
    } else if (length > 0) {
        lines.back().pop_back();
    }
    // Cutting the last line is right while the erased character sat on it. It did not when the
    // last line was the empty one that wrapping leaves after an over-wide word closed by a
    // separator: the text is then wrapped again, so that no erased character stays in view.
    if (text.empty()) {
        lines.assign(1, std::string());  // what wrapping an empty text gives
    } else if (!linesShowText(lines, text)) {
        recalculate();
    }
    scrollToEnd();
}

void TextField::draw() {
    // Background: darker and more transparent at the bottom, tinted by the glow colour when focused.
    glBegin(GL_QUADS);
    if (focused) {
        glColor4d(glowColour.red, glowColour.green, glowColour.blue, 0.5);
    } else {
        glColor4d(0.2, 0.2, 0.2, 0.2);
    }
    glVertex2i(x, y);
    glVertex2i(right, y);
    glColor4d(0.2, 0.2, 0.2, 0.7);
    glVertex2i(right, top);
    glVertex2i(x, top);
    GL_CHECK(glEnd());

    const int lineCount = static_cast<int>(lines.size());
    // The boxes are drawn only for more than one line, even when all the lines fit, but
    // insideUpBox and insideDownBox answer presses either way.
    if (lineCount > 1) {
        const int box = textFieldScrollBoxSize;
        const Colour& up = scrollUpHeld ? glowColour : faceColour;
        const Colour& down = scrollDownHeld ? glowColour : faceColour;
        glBegin(GL_QUADS);
        glColor4d(up.red, up.green, up.blue, 0.5);
        glVertex2i(right - box, top - box);
        glVertex2i(right, top - box);
        glVertex2i(right, top);
        glVertex2i(right - box, top);
        glColor4d(down.red, down.green, down.blue, 0.5);
        glVertex2i(right - box, y);
        glVertex2i(right, y);
        glVertex2i(right, y + box);
        glVertex2i(right - box, y + box);
        GL_CHECK(glEnd());

        // Chevrons pointing up and down over the two boxes.
        GL_CHECK(glColor4d(glowColour.red, glowColour.green, glowColour.blue, 0.5));
        glBegin(GL_LINE_STRIP);
        glVertex2i(right - box, top - box);
        // Each chevron runs from one corner of its box, through a tip on the field's edge, to the
        // other corner.
        glVertex2i(right - textFieldChevronTipInset, top);
        glVertex2i(right, top - box);
        GL_CHECK(glEnd());
        glBegin(GL_LINE_STRIP);
        glVertex2i(right - box, y + box);
        glVertex2i(right - textFieldChevronTipInset, y);
        glVertex2i(right, y + box);
        GL_CHECK(glEnd());
    }

    GL_CHECK(glColor3d(1.0, 1.0, 1.0));
    // Example: a top of 300 and a line height of 15 put the first baseline at 283 and the next at
    // 268. The loop stops after visibleLines lines or at the last line.
    int baseline = top - lineHeight - textFieldTopInset;
    for (int index = firstLine; index < firstLine + visibleLines && index < lineCount; ++index) {
        drawText(lines[index], x + textFieldTextInset, baseline);
        baseline -= lineHeight;
    }
}
