// The keystroke plan: what typing a decoded text means, as a list of key steps.
//
// Every character is typed as itself: a step names the character, never a
// key of some layout, so the platform layer decides how to produce it (on X11
// a spare keycode remapped to the character's keysym). Nothing in a text can
// press a modifier, function, navigation or system key: control characters
// (code points below 32 and 127-159) and unpaired UTF-16 surrogates are left
// out, surrogate pairs become one character. Each character is paced as key
// down, 40 ms, key up, 10 ms; Enter follows the text (down, 40 ms, up).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pavonis {

enum class TKeyStepKind { CharacterDown, CharacterUp, EnterDown, EnterUp, Sleep };

struct TKeyStep {
    TKeyStepKind kind = TKeyStepKind::Sleep;
    char32_t character = 0;   // for CharacterDown / CharacterUp
    int32_t milliseconds = 0; // for Sleep

    bool operator==(const TKeyStep&) const = default;
};

constexpr int32_t KEY_HOLD_MS = 40; // key down to key up
constexpr int32_t KEY_GAP_MS = 10;  // key up to the next key down

// True when the code point may be typed: not a control character, not a surrogate, within Unicode.
bool IsTypableCharacter(char32_t c);

// The characters of a UTF-16 text that will be typed, in order.
std::u32string TypableCharacters(const std::u16string& text);

// The key steps that type the text followed by Enter. An empty text gives only Enter.
std::vector<TKeyStep> PlanKeystrokes(const std::u16string& text);

} // namespace pavonis
