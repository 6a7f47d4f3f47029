// UTF-16 <-> UTF-8 conversion for the edges of the system (command-line
// output, test manifests, key typing). The engine's own text is UTF-16.
//
// Ill-formed input never throws and never stops a conversion:
//  - an unpaired surrogate in UTF-16 becomes U+FFFD in UTF-8;
//  - in UTF-8, each byte that does not start a complete, well-formed sequence
//    (stray continuation byte, cut-off or overlong sequence, an encoded
//    surrogate, a value above U+10FFFF) becomes one U+FFFD, and decoding goes
//    on with the next byte.
// All functions are pure and safe to call from any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pavonis {

// The code point at text[i], advancing i past it (by two units for a
// surrogate pair, else by one). An unpaired surrogate is returned as its own
// value so that the caller decides what to do with it. Requires i < size.
char32_t nextCodePoint(std::u16string_view text, size_t& i);

// Appends the UTF-8 form of codePoint; surrogate values and values above
// U+10FFFF are written as U+FFFD.
void appendUtf8(std::string& out, char32_t codePoint);

// UTF-16 text as UTF-8 (unpaired surrogates become U+FFFD).
std::string toUtf8(std::u16string_view text);

// UTF-8 text as UTF-16 (ill-formed bytes become U+FFFD, see above).
std::u16string fromUtf8(std::string_view text);

} // namespace pavonis
