// The keystroke plan: characters in, paced key steps out (see keystroke_plan.h).
#include "app/cycle/keystroke_plan.h"

#include "engine/common/utf8.h"

namespace pavonis {

namespace {

// Turns UTF-16 text into timed key steps, each key being added as down, hold, up and, if wanted, a
// gap. PlanKeystrokes and TypableCharacters both walk the text by code point and ask
// IsTypableCharacter, so they agree on which characters are typed as themselves.
void pressKey(std::vector<TKeyStep>& plan, TKeyStepKind down, TKeyStepKind up, char32_t c, bool gapAfter) {
    plan.push_back({down, c, 0});
    plan.push_back({TKeyStepKind::Sleep, 0, KEY_HOLD_MS});
    plan.push_back({up, c, 0});
    if (gapAfter) {
        plan.push_back({TKeyStepKind::Sleep, 0, KEY_GAP_MS});
    }
}

} // namespace

bool IsTypableCharacter(char32_t c) {
    if (c < 32 || (c >= 127 && c <= 159)) {
        return false; // C0 controls, DEL and C1 controls could act as keys (Escape, Backspace, ...)
    }
    if (c >= 0xD800 && c <= 0xDFFF) {
        return false;
    }
    return c <= 0x10FFFF;
}

std::u32string TypableCharacters(const std::u16string& text) {
    std::u32string characters;
    characters.reserve(text.size());
    // The loop has no increment because nextCodePoint moves i past what it read.
    for (size_t i = 0; i < text.size();) {
        const char32_t c = nextCodePoint(text, i); // an unpaired surrogate is not typable
        if (IsTypableCharacter(c)) {
            characters.push_back(c);
        }
    }
    return characters;
}

std::vector<TKeyStep> PlanKeystrokes(const std::u16string& text, const TTypingOptions& options) {
    std::vector<TKeyStep> plan;
    // Upper bound of four steps per UTF-16 unit plus three for the suffix: "A" with Enter fills
    // exactly 7. Surrogate pairs and dropped characters need less.
    plan.reserve(text.size() * 4 + 3);
    for (size_t i = 0; i < text.size();) {
        const char32_t c = nextCodePoint(text, i);
        if (IsTypableCharacter(c)) {
            pressKey(plan, TKeyStepKind::CharacterDown, TKeyStepKind::CharacterUp, c, true);
        } else if (options.lineBreaksAndTabs && (c == U'\r' || c == U'\n')) {
            // i already points past the CR here. Only this order is merged; LF followed by CR
            // gives two Enters.
            if (c == U'\r' && i < text.size() && text[i] == u'\n') {
                ++i; // CR LF is one line break
            }
            pressKey(plan, TKeyStepKind::EnterDown, TKeyStepKind::EnterUp, 0, true);
        } else if (options.lineBreaksAndTabs && c == U'\t') {
            pressKey(plan, TKeyStepKind::TabDown, TKeyStepKind::TabUp, 0, true);
        }
    }
    // No gap follows the suffix, as it is the last key of the plan.
    if (options.suffix == TSuffix::Enter) {
        pressKey(plan, TKeyStepKind::EnterDown, TKeyStepKind::EnterUp, 0, false);
    } else if (options.suffix == TSuffix::Tab) {
        pressKey(plan, TKeyStepKind::TabDown, TKeyStepKind::TabUp, 0, false);
    }
    return plan;
}

} // namespace pavonis
