// The keystroke plan: each character typed as itself, line breaks and tabs as keys, other controls left
// out, paced, the suffix key last.
#include "app/cycle/keystroke_plan.h"

#include <gtest/gtest.h>
#include <ostream>

namespace pavonis {

// Readable failure output for key steps (found by argument-dependent lookup).
void PrintTo(const TKeyStep& step, std::ostream* out) {
    *out << "{kind " << static_cast<int>(step.kind) << ", U+" << std::hex
         << static_cast<uint32_t>(step.character) << std::dec << ", " << step.milliseconds << " ms}";
}

namespace {

std::vector<TKeyStep> typed(std::u32string characters) {
    std::vector<TKeyStep> steps;
    for (const char32_t c : characters) {
        steps.push_back({TKeyStepKind::CharacterDown, c, 0});
        steps.push_back({TKeyStepKind::Sleep, 0, 40});
        steps.push_back({TKeyStepKind::CharacterUp, c, 0});
        steps.push_back({TKeyStepKind::Sleep, 0, 10});
    }
    steps.push_back({TKeyStepKind::EnterDown, 0, 0});
    steps.push_back({TKeyStepKind::Sleep, 0, 40});
    steps.push_back({TKeyStepKind::EnterUp, 0, 0});
    return steps;
}

TEST(KeystrokePlan, PacingOfAB_1) {
    const std::vector<TKeyStep> expected = {
        {TKeyStepKind::CharacterDown, U'A', 0}, {TKeyStepKind::Sleep, 0, 40},
        {TKeyStepKind::CharacterUp, U'A', 0},   {TKeyStepKind::Sleep, 0, 10},
        {TKeyStepKind::CharacterDown, U'B', 0}, {TKeyStepKind::Sleep, 0, 40},
        {TKeyStepKind::CharacterUp, U'B', 0},   {TKeyStepKind::Sleep, 0, 10},
        {TKeyStepKind::CharacterDown, U'-', 0}, {TKeyStepKind::Sleep, 0, 40},
        {TKeyStepKind::CharacterUp, U'-', 0},   {TKeyStepKind::Sleep, 0, 10},
        {TKeyStepKind::CharacterDown, U'1', 0}, {TKeyStepKind::Sleep, 0, 40},
        {TKeyStepKind::CharacterUp, U'1', 0},   {TKeyStepKind::Sleep, 0, 10},
        {TKeyStepKind::EnterDown, 0, 0},        {TKeyStepKind::Sleep, 0, 40},
        {TKeyStepKind::EnterUp, 0, 0},
    };
    EXPECT_EQ(PlanKeystrokes(u"AB-1"), expected);
}

TEST(KeystrokePlan, CharactersAreTypedAsThemselves) {
    const struct {
        std::u16string text;
        std::u32string characters;
    } cases[] = {
        {u"", U""},
        {u"a", U"a"},                 // not a keypad or function key
        {u"x-./+$% y", U"x-./+$% y"}, // punctuation as itself, never via keypad or Shift
        {u"\x222D", U"\x222D"},       // low byte 45 above 255: not keypad subtract
        {u"Ünïcödé 日本", U"Ünïcödé 日本"},
        {u"\xD83D\xDE00!", U"\x1F600!"}, // a surrogate pair is one character
        {u"a\xD83D"
         u"b\xDE00",
         U"ab"},                                                // unpaired surrogates are dropped
        {u"A\tB\r\nC\x1B\x7F\x0085\x009F\x00A0", U"ABC\x00A0"}, // controls dropped, no-break space kept
        {std::u16string(u"\0Z", 2), U"Z"},                      // an embedded NUL is a control too
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TypableCharacters(c.text), c.characters);
        // With line breaks and tabs off, exactly the printable characters are typed.
        EXPECT_EQ(PlanKeystrokes(c.text, {TSuffix::Enter, false}), typed(c.characters));
    }
}

// A text written with ⏎ for an Enter key and ⇥ for a Tab key, as the plan for it must be.
std::vector<TKeyStep> keys(std::u32string written, bool suffix = true) {
    std::vector<TKeyStep> steps;
    for (size_t i = 0; i < written.size(); ++i) {
        const char32_t c = written[i];
        const bool last = suffix && i + 1 == written.size();
        if (c == U'⏎' || c == U'⇥') {
            const bool enter = c == U'⏎';
            steps.push_back({enter ? TKeyStepKind::EnterDown : TKeyStepKind::TabDown, 0, 0});
            steps.push_back({TKeyStepKind::Sleep, 0, 40});
            steps.push_back({enter ? TKeyStepKind::EnterUp : TKeyStepKind::TabUp, 0, 0});
        } else {
            steps.push_back({TKeyStepKind::CharacterDown, c, 0});
            steps.push_back({TKeyStepKind::Sleep, 0, 40});
            steps.push_back({TKeyStepKind::CharacterUp, c, 0});
        }
        if (!last) {
            steps.push_back({TKeyStepKind::Sleep, 0, 10});
        }
    }
    return steps;
}

TEST(KeystrokePlan, LineBreaksAndTabsAreKeys) {
    const struct {
        std::u16string text;
        std::u32string written; // suffix Enter included
    } cases[] = {
        {u"LINE1\nLINE2\tTAB", U"LINE1⏎LINE2⇥TAB⏎"},
        {u"a\r\nb", U"a⏎b⏎"},  // CR LF is one Enter
        {u"a\rb\n", U"a⏎b⏎⏎"}, // a lone CR, a lone LF
        {u"a\n\rb", U"a⏎⏎b⏎"}, // LF CR is two line breaks
        {u"\r\n\r\n", U"⏎⏎⏎"}, // one Enter per pair
        {u"\t\t", U"⇥⇥⏎"},
        {u"a\x1B\b\x7F\x0085\x000B\x000C\x2028"
         u"b",
         U"a\x2028"
         U"b⏎"},                // other controls stay untyped
        {u"\xD83D\r\n", U"⏎⏎"}, // an unpaired surrogate before a line break
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlanKeystrokes(c.text), keys(c.written)) << std::string(c.text.begin(), c.text.end());
    }
}

TEST(KeystrokePlan, SuffixAndLineBreakSetting) {
    const struct {
        TTypingOptions options;
        std::u32string written;
        bool suffix;
    } cases[] = {
        {{TSuffix::Enter, true}, U"A⏎B⇥⏎", true}, {{TSuffix::Tab, true}, U"A⏎B⇥⇥", true},
        {{TSuffix::None, true}, U"A⏎B⇥", false},  {{TSuffix::Enter, false}, U"AB⏎", true},
        {{TSuffix::Tab, false}, U"AB⇥", true},    {{TSuffix::None, false}, U"AB", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlanKeystrokes(u"A\r\nB\t", c.options), keys(c.written, c.suffix));
    }
    EXPECT_EQ(PlanKeystrokes(u"", {TSuffix::None, true}), std::vector<TKeyStep>{});
    EXPECT_EQ(PlanKeystrokes(u"", {TSuffix::Tab, true}), keys(U"⇥"));
}

TEST(KeystrokePlan, TypableBoundaries) {
    const struct {
        char32_t c;
        bool typable;
    } cases[] = {{31, false},     {32, true},     {126, true},      {127, false},
                 {159, false},    {160, true},    {0xD7FF, true},   {0xD800, false},
                 {0xDFFF, false}, {0xE000, true}, {0x10FFFF, true}, {0x110000, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(IsTypableCharacter(c.c), c.typable) << static_cast<uint32_t>(c.c);
    }
}

} // namespace
} // namespace pavonis
