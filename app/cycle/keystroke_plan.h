// The keystroke plan: what typing a decoded text means, as a list of key steps.
//
// Every printable character is typed as itself: a step names the character,
// never a key of some layout, so the platform layer decides how to produce it
// (on X11 a spare keycode remapped to the character's keysym). Line breaks and
// tabs become keys, as a hardware barcode keyboard types them: CR, LF and the
// pair CR LF give one Enter each, a tab gives the Tab key. With `lineBreaksAndTabs`
// off they are typed as nothing. No other control character (C0, DEL, C1) and
// no unpaired UTF-16 surrogate is ever typed, so nothing in a text can press a
// modifier, function, navigation or system key; surrogate pairs become one
// character. Each key is paced as down, 40 ms, up, 10 ms; the suffix key
// (Enter by default, Tab, or none) follows the text as down, 40 ms, up.
//
//   PlanKeystrokes(u"A\r\nB")                       // A, Enter, B, Enter
//   PlanKeystrokes(u"A\tB", {TSuffix::Tab, false})  // A, B, Tab
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pavonis {

enum class TKeyStepKind { CharacterDown, CharacterUp, EnterDown, EnterUp, Sleep, TabDown, TabUp };

struct TKeyStep {
    TKeyStepKind kind = TKeyStepKind::Sleep;
    char32_t character = 0;   // for CharacterDown / CharacterUp
    int32_t milliseconds = 0; // for Sleep

    bool operator==(const TKeyStep&) const = default;
};

constexpr int32_t KEY_HOLD_MS = 40; // key down to key up
constexpr int32_t KEY_GAP_MS = 10;  // key up to the next key down

// What follows the text.
enum class TSuffix { Enter, Tab, None };

struct TTypingOptions {
    TSuffix suffix = TSuffix::Enter;
    bool lineBreaksAndTabs = true; // CR/LF/CR LF as Enter and TAB as Tab; off: typed as nothing

    bool operator==(const TTypingOptions&) const = default;
};

// True when the code point may be typed as a character: not a control character, not a surrogate,
// within Unicode.
bool IsTypableCharacter(char32_t c);

// The printable characters of a UTF-16 text that will be typed, in order (line breaks and tabs left out).
std::u32string TypableCharacters(const std::u16string& text);

// The key steps that type the text followed by the suffix. An empty text gives only the suffix.
std::vector<TKeyStep> PlanKeystrokes(const std::u16string& text, const TTypingOptions& options = {});

} // namespace pavonis
