#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "interface/TextField.hpp"
#include "interface/TextHelpers.hpp"
#include "support/TestSupport.hpp"

namespace {
class TextFieldTest : public ::testing::Test {
protected:
    void SetUp() override { useProgramFontSizes(); }
};

using Lines = std::vector<std::string>;

// `text` cut into lines that start at the given offsets, as far as the text reaches past them.
Lines linesStartingAt(const std::string& text, const std::vector<std::size_t>& starts) {
    Lines lines{text.substr(0, starts.front())};
    for (std::size_t i = 0; i < starts.size() && starts[i] < text.size(); ++i) {
        const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : text.size();
        lines.push_back(text.substr(starts[i], end - starts[i]));
    }
    return lines;
}

std::string numberedLines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "line " + std::to_string(i) + "\n";
    text += "last";
    return text;
}
}  // namespace

TEST_F(TextFieldTest, ThirdWordThatDoesNotFitStartsANewLine) {
    const int limit = measureText("alpha beta ").width + 1;
    ASSERT_GT(measureText("alpha beta gamma").width, limit);
    EXPECT_EQ(wrapText("alpha beta gamma", limit), (Lines{"alpha beta ", "gamma"}));
}

TEST_F(TextFieldTest, NewlinesEndLinesWithOrWithoutAFullStop) {
    EXPECT_EQ(wrapText("First.\nSecond", 380), (Lines{"First.", "Second"}));
    EXPECT_EQ(wrapText("First\nSecond", 380), (Lines{"First", "Second"}));
    EXPECT_EQ(wrapText("", 380), (Lines{""}));
    EXPECT_EQ(wrapText("Ends in a break\n", 380), (Lines{"Ends in a break", ""}));
}

TEST_F(TextFieldTest, EverySeparatorClosesALineAndOtherCharactersDoNot) {
    const std::string separators = " \t\\.,:;()[]{}+-*/=";
    for (char separator : separators) {
        const std::string head = std::string("aaaa") + separator;
        const int limit = measureText(head).width + 1;
        ASSERT_GT(measureText(head + "bbbbbb").width, limit);
        EXPECT_TRUE(isWrapSeparator(separator));
        EXPECT_EQ(wrapText(head + "bbbbbb", limit), (Lines{head, "bbbbbb"})) << "separator '" << separator << "'";
    }
    for (char other : std::string("!_?'\"#a9")) {
        EXPECT_FALSE(isWrapSeparator(other));
        const std::string word = std::string("aaaa") + other + "bbbbbb";
        const Lines lines = wrapText(word, measureText("aaaa").width + 1);
        EXPECT_EQ(lines.back(), word) << "character '" << other << "' must not split a word";
    }
}

TEST_F(TextFieldTest, WordWiderThanTheLimitGetsALineOfItsOwn) {
    const int limit = measureText("ab ").width + 2;
    EXPECT_EQ(wrapText("ab xxxxxxxxxxxxxxxx cd", limit), (Lines{"ab ", "xxxxxxxxxxxxxxxx ", "cd"}));
}

TEST_F(TextFieldTest, NewFieldIs400By200AndWrapsToItsWidth) {
    std::string paragraph;
    for (int i = 0; i < 40; ++i) paragraph += "word" + std::to_string(i) + " ";
    TextField field("FIELD", paragraph, false);
    EXPECT_EQ(field.type, textFieldType);
    EXPECT_EQ(field.width, 400);
    EXPECT_EQ(field.height, 200);
    EXPECT_EQ(field.right, 400);
    EXPECT_EQ(field.top, 200);
    ASSERT_GT(field.lines.size(), 2u);
    std::string joined;
    for (const std::string& line : field.lines) {
        EXPECT_LE(measureText(line).width, 380) << line;
        joined += line;
    }
    EXPECT_EQ(joined, paragraph);

    TextField empty("EMPTY", "", false);
    EXPECT_EQ(empty.lines, (Lines{""}));
    EXPECT_EQ(empty.width, 400);
}

TEST_F(TextFieldTest, VisibleLinesFollowTheHeight) {
    TextField field("FIELD", numberedLines(40), false);
    const int expectedLineHeight = measureText("A").height + 5;
    EXPECT_EQ(field.lineHeight, expectedLineHeight);
    // As many whole lines as fit in the height less 10 pixels.
    EXPECT_GE(field.visibleLines, 5);
    EXPECT_LE(field.visibleLines * field.lineHeight, 190);
    EXPECT_GT((field.visibleLines + 1) * field.lineHeight, 190);

    field.setSize(400, 30);
    EXPECT_EQ(field.visibleLines, 1);
    field.setSize(400, 5);
    EXPECT_EQ(field.visibleLines, 1);
    EXPECT_EQ(field.height, 5);  // a text field keeps the size it is given
}

TEST_F(TextFieldTest, HoldingTheDownBoxScrollsAtOnceThenEveryTenthOfASecond) {
    TextField field("FIELD", numberedLines(30), false);
    field.setPosition(100, 100);
    const int lastStart = static_cast<int>(field.lines.size()) - field.visibleLines;
    ASSERT_GT(lastStart, 3);

    EXPECT_EQ(field.onMouseButton(leftMouseButton, mousePressAction, field.right - 7, field.y + 7), nullptr);
    EXPECT_TRUE(field.scrollDownHeld);
    field.update(0.04);
    EXPECT_EQ(field.firstLine, 1);  // the first step comes at once
    for (int i = 0; i < 3; ++i) field.update(0.04);
    EXPECT_EQ(field.firstLine, 1);  // 0.12 s collected, the next update steps
    field.update(0.04);
    EXPECT_EQ(field.firstLine, 2);

    for (int i = 0; i < 400; ++i) field.update(0.04);
    EXPECT_EQ(field.firstLine, lastStart);  // stops with the last line at the bottom

    field.onMouseButton(leftMouseButton, mouseReleaseAction, 0, 0);
    EXPECT_FALSE(field.scrollDownHeld);

    field.onMouseButton(leftMouseButton, mousePressAction, field.right - 7, field.top - 7);
    EXPECT_TRUE(field.scrollUpHeld);
    field.update(0.04);
    EXPECT_EQ(field.firstLine, lastStart - 1);
    for (int i = 0; i < 400; ++i) field.update(0.04);
    EXPECT_EQ(field.firstLine, 0);  // stops at the first line

    field.onMouseButton(leftMouseButton, mouseReleaseAction, 0, 0);
    field.firstLine = 2;
    for (int i = 0; i < 20; ++i) field.update(0.04);
    EXPECT_EQ(field.firstLine, 2);  // nothing held, nothing scrolls
}

TEST_F(TextFieldTest, ScrollBoxEdgesAreOutsideAndOtherButtonsAreIgnored) {
    TextField field("FIELD", numberedLines(30), false);
    field.setPosition(100, 100);
    field.onMouseButton(leftMouseButton, mousePressAction, field.right, field.y + 7);  // on the edge
    EXPECT_FALSE(field.scrollDownHeld);
    field.onMouseButton(leftMouseButton, mousePressAction, field.right - 7, field.y);
    EXPECT_FALSE(field.scrollDownHeld);
    field.onMouseButton(rightMouseButton, mousePressAction, field.right - 7, field.y + 7);
    EXPECT_FALSE(field.scrollDownHeld);
}

TEST_F(TextFieldTest, OnlyAnEditableFieldTakesTheFocus) {
    TextField field("FIELD", "Some text", false);
    field.setPosition(100, 100);
    EXPECT_EQ(field.onMouseButton(leftMouseButton, mousePressAction, 200, 150), nullptr);
    EXPECT_FALSE(field.focused);

    field.editable = true;
    EXPECT_EQ(field.onMouseButton(leftMouseButton, mousePressAction, 100, 300), &field);  // edge is inside
    EXPECT_TRUE(field.focused);
    EXPECT_EQ(field.onMouseButton(leftMouseButton, mouseReleaseAction, 200, 150), nullptr);
    EXPECT_TRUE(field.focused);
    EXPECT_EQ(field.onMouseButton(leftMouseButton, mousePressAction, 99, 150), nullptr);
    EXPECT_FALSE(field.focused);
}

TEST_F(TextFieldTest, TypingAppendsAndWrapsAnOverlongLine) {
    TextField field("FIELD", "", true);
    field.setSize(400, 40);  // room for two lines
    const std::string typed = "the quick brown fox jumps over the lazy dog and keeps on running ";
    for (char c : typed) field.appendCharacter(c);
    EXPECT_EQ(field.getText(), typed);
    ASSERT_GE(field.lines.size(), 2u);
    for (const std::string& line : field.lines) EXPECT_LE(measureText(line).width, 385) << line;
    // The field follows the typing: the last line is in view.
    EXPECT_EQ(field.firstLine + field.visibleLines, static_cast<int>(field.lines.size()));
}

TEST_F(TextFieldTest, TypedLineWrapsOnlyOnceWiderThanTheFieldLessFifteen) {
    // Narrow characters, so that the typed line passes through widths between the wrapping
    // limit (width - 20) and the typing limit (width - 15).
    ASSERT_LE(measureText("iiiiiiiiii").width - measureText("iiiiiiiii").width, 4);
    TextField field("FIELD", "", true);
    bool passedTheWrapLimit = false;
    while (field.lines.size() == 1u && field.getText().size() < 400) {
        const bool overflows = measureText(field.lines.back() + "i").width > 400 - 15;
        field.appendCharacter('i');
        EXPECT_EQ(field.lines.size() > 1u, overflows) << field.getText().size() << " characters";
        if (field.lines.size() == 1u && measureText(field.lines.back()).width > 400 - 20) passedTheWrapLimit = true;
    }
    EXPECT_TRUE(passedTheWrapLimit);
    EXPECT_GT(field.lines.size(), 1u);
}

TEST_F(TextFieldTest, DeletingRemovesCharactersAndEmptiedLines) {
    TextField empty("EMPTY", "", true);
    empty.deleteLastCharacter();
    EXPECT_EQ(empty.getText(), "");
    EXPECT_EQ(empty.lines, (Lines{""}));

    TextField field("FIELD", "ab", true);
    field.deleteLastCharacter();
    EXPECT_EQ(field.getText(), "a");
    EXPECT_EQ(field.lines, (Lines{"a"}));

    TextField broken("BROKEN", "ab\n", true);
    broken.deleteLastCharacter();
    EXPECT_EQ(broken.getText(), "ab");
    EXPECT_EQ(broken.lines, (Lines{"ab"}));

    // Removing the only character after a line break leaves that (now empty) line in place, so
    // the lines still show the text and the next character goes after the break.
    TextField afterBreak("AFTER", "ab\nc", true);
    afterBreak.deleteLastCharacter();
    EXPECT_EQ(afterBreak.getText(), "ab\n");
    EXPECT_EQ(afterBreak.lines, (Lines{"ab", ""}));
    afterBreak.appendCharacter('d');
    EXPECT_EQ(afterBreak.lines, wrapText(afterBreak.getText(), afterBreak.width - 20));
}

// Erases editable fields one character at a time down to nothing. After each erase the text has
// lost its last character, the lines show exactly that text (the last line cut by one or dropped
// once emptied, wrapped again where the erased character was not on the last line, and one empty
// line once the text is gone) and the last line is in view; a further erase of the empty field
// changes nothing, and typing starts afresh.
TEST_F(TextFieldTest, ErasingDownToNothingLeavesOneEmptyLine) {
    const std::string overWide(60, 'W');
    ASSERT_GT(measureText(overWide).width, 400 - 20);
    // One word per line: each word with its space fits, no two do.
    const int wordWidth = measureText("gamma ").width;
    ASSERT_GE(wordWidth, measureText("alpha ").width);
    ASSERT_GE(wordWidth, measureText("beta ").width);
    const int narrow = wordWidth + 1 + 20;
    ASSERT_EQ(wrapText("alpha beta gamma delta", narrow - 20), (Lines{"alpha ", "beta ", "gamma ", "delta"}));

    struct Case {
        const char* name;
        std::string text;
        int width;
        // The lines expected once the text has been cut down to `rest`.
        std::function<Lines(const std::string& rest)> expected;
    };
    const Case cases[] = {
        // A lone word wider than the field sits below an empty first line, and stays there while
        // it shrinks: erasing cuts lines and never wraps again.
        {"over-wide word", overWide, 400,
         [](const std::string& rest) { return rest.empty() ? Lines{""} : Lines{"", rest}; }},
        // The full stop closes the word and leaves an empty line after it; erasing the full stop
        // takes that line and the stop with it, and the word shrinks as the lone word does.
        {"over-wide word closed by a full stop", overWide + ".", 400,
         [&](const std::string& rest) {
             if (rest.empty()) return Lines{""};
             if (rest == overWide + ".") return Lines{"", rest, ""};
             return Lines{"", rest};
         }},
        // The same with a comma, after a first line of its own.
        {"over-wide word closed by a comma after a short word", "ab " + overWide + ",", 400,
         [&](const std::string& rest) {
             if (rest == "ab " + overWide + ",") return Lines{"ab ", overWide + ",", ""};
             return linesStartingAt(rest, {3});
         }},
        // A space closes the word, and a line break follows the empty line it leaves.
        {"over-wide word closed by a space, then a line break", overWide + " \n", 400,
         [&](const std::string& rest) {
             if (rest.empty()) return Lines{""};
             if (rest == overWide + " \n") return Lines{"", overWide + " ", "", ""};
             if (rest == overWide + " ") return Lines{"", rest, ""};
             return Lines{"", rest};
         }},
        // Each line break stays in the lines as the empty line that follows it.
        {"text ending in a line break", "First line\nSecond\n", 400,
         [](const std::string& rest) { return wrapText(rest, 400 - 20); }},
        // Wrapped lines keep where they start: a shrinking word is not wrapped back up.
        {"several wrapped lines", "alpha beta gamma delta", narrow,
         [](const std::string& rest) { return linesStartingAt(rest, {6, 11, 17}); }},
    };
    // A failed step ends its own case only, so that every case reports.
    const auto eraseDownToNothing = [](const Case& test) {
        TextField field("FIELD", test.text, true);
        field.setSize(test.width, 30);  // one visible line, so the field scrolls as lines go
        ASSERT_EQ(field.lines, test.expected(test.text));
        ASSERT_GT(field.lines.size(), 1u);
        for (std::size_t length = test.text.size(); length-- > 0;) {
            field.deleteLastCharacter();
            const std::string rest = test.text.substr(0, length);
            ASSERT_EQ(field.getText(), rest);
            ASSERT_EQ(field.lines, test.expected(rest)) << "after erasing down to " << length << " characters";
            ASSERT_EQ(field.firstLine, static_cast<int>(field.lines.size()) - 1);
        }
        field.deleteLastCharacter();
        EXPECT_EQ(field.getText(), "");
        EXPECT_EQ(field.lines, (Lines{""}));
        EXPECT_EQ(field.firstLine, 0);
        field.appendCharacter('a');
        EXPECT_EQ(field.lines, (Lines{"a"}));
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        eraseDownToNothing(test);
    }
}

// A word just wider than the wrapping limit only with the separator that closes it: erasing the
// separator wraps the word back onto the first line, and a space typed then follows the word. The
// typed line stays within the typing limit, so typing does not wrap again and only the erase can
// have put the lines right.
TEST_F(TextFieldTest, TypingAfterErasingAClosingSeparatorContinuesTheWord) {
    const std::string word(60, 'i');
    for (char separator : std::string(".,-")) {
        SCOPED_TRACE(std::string("separator '") + separator + "'");
        const std::string closed = word + separator;
        const int width = measureText(closed).width + 20 - 1;  // the wrapping limit is one pixel short
        ASSERT_LE(measureText(word).width, width - 20);
        ASSERT_LE(measureText(closed + " ").width, width - 15);
        TextField field("FIELD", closed, true);
        field.setSize(width, 200);
        ASSERT_EQ(field.lines, (Lines{"", closed, ""}));

        field.deleteLastCharacter();
        EXPECT_EQ(field.getText(), word);
        EXPECT_EQ(field.lines, (Lines{word}));
        field.appendCharacter(' ');
        EXPECT_EQ(field.getText(), word + " ");
        EXPECT_EQ(field.lines, (Lines{word + " "}));
    }
}

TEST_F(TextFieldTest, LinesShowTextOnlyWithEveryCharacterAndLineBreakInPlace) {
    EXPECT_TRUE(linesShowText({"ab ", "cd"}, "ab cd"));       // a wrap
    EXPECT_TRUE(linesShowText({"ab", "cd"}, "ab\ncd"));       // a line break
    EXPECT_TRUE(linesShowText({"", "ab.", ""}, "ab."));       // empty lines around an over-wide word
    EXPECT_TRUE(linesShowText({"ab", ""}, "ab\n"));
    EXPECT_FALSE(linesShowText({"", "ab."}, "ab"));           // a character the text no longer has
    EXPECT_FALSE(linesShowText({"ab"}, "ab\n"));              // a line break not shown
    EXPECT_FALSE(linesShowText({"abcd"}, "ab\ncd"));
    EXPECT_FALSE(linesShowText({"ab", "c"}, "ab\ncd"));       // a character missing
    EXPECT_FALSE(linesShowText({"ab", "dc"}, "ab\ncd"));
}
