// The keystroke plan: characters in, paced key steps out (see keystroke_plan.h).
#include "app/cycle/keystroke_plan.h"

#include "engine/common/utf8.h"

namespace pavonis {

bool IsTypableCharacter(char32_t c) {
    if (c < 32 || (c >= 127 && c <= 159)) {
        return false; // C0 controls, DEL and C1 controls could act as keys (Tab, Escape, Backspace, ...)
    }
    if (c >= 0xD800 && c <= 0xDFFF) {
        return false;
    }
    return c <= 0x10FFFF;
}

std::u32string TypableCharacters(const std::u16string& text) {
    std::u32string characters;
    characters.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const char32_t c = nextCodePoint(text, i); // an unpaired surrogate is not typable
        if (IsTypableCharacter(c)) {
            characters.push_back(c);
        }
    }
    return characters;
}

std::vector<TKeyStep> PlanKeystrokes(const std::u16string& text) {
    const std::u32string characters = TypableCharacters(text);
    std::vector<TKeyStep> plan;
    plan.reserve(characters.size() * 4 + 3);
    for (const char32_t c : characters) {
        plan.push_back({TKeyStepKind::CharacterDown, c, 0});
        plan.push_back({TKeyStepKind::Sleep, 0, KEY_HOLD_MS});
        plan.push_back({TKeyStepKind::CharacterUp, c, 0});
        plan.push_back({TKeyStepKind::Sleep, 0, KEY_GAP_MS});
    }
    plan.push_back({TKeyStepKind::EnterDown, 0, 0});
    plan.push_back({TKeyStepKind::Sleep, 0, KEY_HOLD_MS});
    plan.push_back({TKeyStepKind::EnterUp, 0, 0});
    return plan;
}

} // namespace pavonis
