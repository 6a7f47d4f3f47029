// Data Matrix encodation schemes: one reader per scheme, driven by the ASCII
// scheme's latch codewords.
#include "engine/datamatrix/decoded_bit_stream_parser.h"

#include "engine/common/bit_source.h"
#include "engine/common/byte_segments.h"

#include <array>
#include <string>
#include <utility>

namespace pavonis::datamatrix {
namespace {

// Turns corrected data codewords into UTF-16 text. The entry point at the end keeps one working
// state and a mode, and runs one reader after another until the bits end or a pad codeword turns
// up. The ASCII reader picks the next mode; the others consume their run, and the entry point then
// sets the mode back to ASCII. All readers share the bit source and the output buffers, so a
// reader must stop on a codeword boundary for the next one to start correctly. A reader that
// answers false discards the text gathered so far.
enum class TMode {
    PAD_ENCODE,
    ASCII_ENCODE,
    C40_ENCODE,
    TEXT_ENCODE,
    ANSIX12_ENCODE,
    EDIFACT_ENCODE,
    BASE256_ENCODE
};

// Character sets of the C40 and Text schemes. Basic-set values 0-2 are the
// shift codes and never index the table.
constexpr std::array<char16_t, 40> C40_BASIC_SET_CHARS{
    u'*', u'*', u'*', u' ', u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7', u'8', u'9',
    u'A', u'B', u'C', u'D', u'E', u'F', u'G', u'H', u'I', u'J', u'K', u'L', u'M', u'N',
    u'O', u'P', u'Q', u'R', u'S', u'T', u'U', u'V', u'W', u'X', u'Y', u'Z'};

// Differs from the C40 table only in the case of the letters: value 14 is "a" here and "A" there.
constexpr std::array<char16_t, 40> TEXT_BASIC_SET_CHARS{
    u'*', u'*', u'*', u' ', u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7', u'8', u'9',
    u'a', u'b', u'c', u'd', u'e', u'f', u'g', u'h', u'i', u'j', u'k', u'l', u'm', u'n',
    u'o', u'p', u'q', u'r', u's', u't', u'u', u'v', u'w', u'x', u'y', u'z'};

// Shared by C40 and Text: the punctuation between the digits and letters.
constexpr std::array<char16_t, 27> SHIFT2_SET_CHARS{u'!', u'"', u'#', u'$', u'%', u'&',  u'\'', u'(', u')',
                                                    u'*', u'+', u',', u'-', u'.', u'/',  u':',  u';', u'<',
                                                    u'=', u'>', u'?', u'@', u'[', u'\\', u']',  u'^', u'_'};

// Values 1-26 are the capitals, so Text reaches "A" with shift 3 and then 1. C40 needs no such
// table, because its shift 3 set is a plain offset of 96.
constexpr std::array<char16_t, 32> TEXT_SHIFT3_SET_CHARS{
    u'`', u'A', u'B', u'C', u'D', u'E', u'F', u'G', u'H', u'I', u'J', u'K', u'L', u'M', u'N', u'O',
    u'P', u'Q', u'R', u'S', u'T', u'U', u'V', u'W', u'X', u'Y', u'Z', u'{', u'|', u'}', u'~', u'\x7F'};

// GS stands for FNC1 in the text and closes the macro header; RS and EOT together form the macro
// trailer.
constexpr char16_t GS = u'\x1D';
constexpr char16_t RS = u'\x1E';
constexpr char16_t EOT = u'\x04';

// C40, Text and ANSI X12 pack three values 0-39 into two codewords.
std::array<int32_t, 3> splitTriplet(uint32_t firstByte, uint32_t secondByte) {
    // The pair holds 1600 * c1 + 40 * c2 + c3 + 1, so the 1 comes off first. Codewords 91 and 11
    // make 23307 - 1 = 23306, which splits into 14, 22 and 26: "AIM" in C40.
    const int32_t fullBitValue = static_cast<int32_t>((firstByte << 8) + secondByte) - 1;
    const int32_t temp = fullBitValue % 1600;
    return {fullBitValue / 1600, temp / 40, temp % 40};
}

// Undoes the 255-state randomising of Base 256 codewords; position is the
// codeword's 1-based position in the data.
uint8_t derandomize255(uint32_t randomizedBase256Codeword, int32_t base256CodewordPosition) {
    // The pseudo-random number lies in 1-255. At position 2 it is 298 % 255 + 1 = 44, so codeword
    // 50 becomes 6, and codeword 10 becomes -34 + 256 = 222.
    const int32_t pseudoRandomNumber = ((149 * base256CodewordPosition) % 255) + 1;
    const int32_t tempVariable = static_cast<int32_t>(randomizedBase256Codeword) - pseudoRandomNumber;
    return static_cast<uint8_t>(tempVariable >= 0 ? tempVariable : tempVariable + 256);
}

// Working state of one decode call.
class TStreamDecoder {
public:
    explicit TStreamDecoder(const std::vector<uint8_t>& bytes) : bits(bytes) { result.reserve(100); }

    TBitSource bits;
    std::u16string result;
    // Kept apart until the whole stream is decoded, because the macro trailer has to follow data
    // that is read after the macro codeword.
    std::u16string resultTrailer;
    // One entry per Base 256 run, in stream order; the same bytes also go into result as
    // characters.
    std::vector<std::vector<uint8_t>> byteSegments;

    bool readAsciiRun(TMode& mode);
    bool readC40Run() { return readC40OrTextRun(C40_BASIC_SET_CHARS, false); }
    bool readTextRun() { return readC40OrTextRun(TEXT_BASIC_SET_CHARS, true); }
    bool readX12Run();
    bool readEdifactRun();
    bool readBase256Run();

private:
    // One body serves both schemes, which differ only in the basic table and in what shift 3
    // means.
    bool readC40OrTextRun(const std::array<char16_t, 40>& basicSet, bool textShift3);
};

// Returns as soon as it has read a single character, a latch or a pad; digit pairs and control
// codewords keep it in the loop. When the bits run out, mode is still ASCII.
bool TStreamDecoder::readAsciiRun(TMode& mode) {
    mode = TMode::ASCII_ENCODE;
    bool upperShift = false;
    while (bits.available() > 0) {
        const uint32_t oneByte = bits.readBits(8);
        // Has to be caught before the next test, which would accept 0 and wrap it below zero.
        if (oneByte == 0) {
            return false;
        }
        if (oneByte <= 128) {
            // A codeword is the character code plus one: 66 gives 65, "A", and after an upper
            // shift 66 + 127 = 193, which is 65 + 128.
            const uint32_t value = upperShift ? oneByte + 127 : oneByte - 1;
            result.push_back(static_cast<char16_t>(value));
            return true;
        }
        if (oneByte == 129) {
            // What follows the first pad is filler, so this mode ends the caller's loop even with
            // bits left.
            mode = TMode::PAD_ENCODE;
            return true;
        }
        if (oneByte <= 229) {
            // A pair of digits 00-99 in one codeword.
            const uint32_t value = oneByte - 130;
            // to_string drops the leading zero: codeword 137 is the pair "07", but its value
            // prints as "7".
            if (value < 10) {
                result.push_back(u'0');
            }
            for (const char c : std::to_string(value)) {
                result.push_back(static_cast<char16_t>(c));
            }
            continue;
        }
        switch (oneByte) {
        case 230:
            mode = TMode::C40_ENCODE;
            return true;
        case 231:
            mode = TMode::BASE256_ENCODE;
            return true;
        case 232:
            result.push_back(GS); // FNC1
            break;
        case 233: // structured append
        case 234: // reader programming
            break;
        case 235:
            upperShift = true;
            break;
        case 236:
        case 237:
            // The macro codeword expands to a header here and a trailer at the end of the text;
            // 236 and 237 differ only in the "05" or "06".
            result.append(u"[)>\x1E");
            result.append(oneByte == 236 ? u"05" : u"06");
            result.push_back(GS);
            resultTrailer.insert(0, std::u16string{RS, EOT});
            break;
        case 238:
            mode = TMode::ANSIX12_ENCODE;
            return true;
        case 239:
            mode = TMode::TEXT_ENCODE;
            return true;
        case 240:
            mode = TMode::EDIFACT_ENCODE;
            return true;
        case 254:
            // An unlatch is only tolerated as the very last codeword.
            if (bits.available() != 0) {
                return false;
            }
            break;
        default: // 241 (ECI) and 242-253, 255
            return false;
        }
    }
    return true;
}

// The shift state outlives a triplet: a shift code in the third place applies to the first value
// of the next pair of codewords. shift is 0 for the basic set, or 1-3 for the set that the next
// value is taken from.
bool TStreamDecoder::readC40OrTextRun(const std::array<char16_t, 40>& basicSet, bool textShift3) {
    bool upperShift = false;
    int32_t shift = 0;
    const auto append = [&](int32_t code) {
        // Clearing the flag here limits an upper shift to one character.
        result.push_back(static_cast<char16_t>(upperShift ? code + 128 : code));
        upperShift = false;
    };
    while (bits.available() > 0) {
        // A triplet needs two codewords, so this test also keeps the second read below within the
        // data.
        if (bits.available() == 8) {
            return true; // a lone last codeword is ASCII
        }
        const uint32_t firstByte = bits.readBits(8);
        // 254 is free to serve as the unlatch: the largest triplet of values up to 39 is 63999,
        // while a pair starting with 254 gives at least 65023.
        if (firstByte == 254) {
            return true; // unlatch
        }
        const std::array<int32_t, 3> values = splitTriplet(firstByte, bits.readBits(8));
        for (const int32_t cValue : values) {
            switch (shift) {
            case 0:
                if (cValue < 3) {
                    // Values 0, 1 and 2 select shift sets 1, 2 and 3 and write nothing.
                    shift = cValue + 1;
                } else if (cValue < 40) {
                    append(basicSet[static_cast<size_t>(cValue)]);
                } else {
                    // Codewords 250 and 1 give 64000 and so a first value of 40, one past the
                    // table.
                    return false;
                }
                break;
            case 1:
                // In this set the value is the character code itself: 13 is a carriage return.
                append(cValue);
                shift = 0;
                break;
            case 2:
                if (cValue < 27) {
                    append(SHIFT2_SET_CHARS[static_cast<size_t>(cValue)]);
                } else if (cValue == 27) {
                    result.push_back(GS); // FNC1 keeps a pending upper shift
                } else if (cValue == 30) {
                    // Only sets the flag; the next value starts again from the basic set. In C40
                    // the values 1, 30, 14 give "A" + 128 = 193.
                    upperShift = true;
                } else {
                    return false;
                }
                shift = 0;
                break;
            default: // shift 3
                if (!textShift3) {
                    append(cValue + 96);
                } else if (cValue < 32) {
                    append(TEXT_SHIFT3_SET_CHARS[static_cast<size_t>(cValue)]);
                } else {
                    return false;
                }
                shift = 0;
                break;
            }
        }
    }
    return true;
}

// X12 has no shifts, so each value is a complete character and nothing carries over from one
// triplet to the next.
bool TStreamDecoder::readX12Run() {
    while (bits.available() > 0) {
        if (bits.available() == 8) {
            return true;
        }
        const uint32_t firstByte = bits.readBits(8);
        if (firstByte == 254) {
            return true;
        }
        // The first codeword is read in its own statement above, since C++ fixes no order between
        // two reads made as arguments of one call.
        for (const int32_t cValue : splitTriplet(firstByte, bits.readBits(8))) {
            if (cValue == 0) {
                result.push_back(u'\r');
            } else if (cValue == 1) {
                result.push_back(u'*');
            } else if (cValue == 2) {
                result.push_back(u'>');
            } else if (cValue == 3) {
                result.push_back(u' ');
            } else if (cValue < 14) {
                // 4 gives 48, "0", and 13 gives 57, "9".
                result.push_back(static_cast<char16_t>(cValue + 44)); // digits
            } else if (cValue < 40) {
                // 14 gives 65, "A", and 39 gives 90, "Z".
                result.push_back(static_cast<char16_t>(cValue + 51)); // capitals
            } else {
                return false;
            }
        }
    }
    return true;
}

// A full round of four values ends on a codeword boundary; only an unlatch inside a round can
// leave a codeword partly read.
bool TStreamDecoder::readEdifactRun() {
    while (bits.available() > 0) {
        // Four 6-bit values fill three codewords; two or fewer codewords left are ASCII.
        if (bits.available() <= 16) {
            return true;
        }
        for (int32_t i = 0; i < 4; ++i) {
            uint32_t edifactValue = bits.readBits(6);
            if (edifactValue == 0x1F) {
                // Unlatch: the rest of the current codeword is padding.
                const int32_t bitsLeft = 8 - bits.BitOffset();
                // An unlatch as second value has used 12 bits, so the offset is 4 and 4 bits are
                // skipped. As fourth value it ends at offset 0, and reading 8 bits would swallow
                // the next codeword.
                if (bitsLeft != 8) {
                    bits.readBits(bitsLeft);
                }
                return true;
            }
            // Values 0-31 stand for 64-95 ("@" to "_"), 32-63 for themselves.
            if ((edifactValue & 0x20) == 0) {
                edifactValue |= 0x40;
            }
            result.push_back(static_cast<char16_t>(edifactValue));
        }
    }
    return true;
}

bool TStreamDecoder::readBase256Run() {
    // ByteOffset counts the codewords already read, while the randomising counts from 1. With the
    // latch as first codeword, the length sits at position 2. The position must advance with every
    // codeword read, or the later bytes come out wrong.
    int32_t codewordPosition = bits.ByteOffset() + 1;
    const int32_t d1 = derandomize255(bits.readBits(8), codewordPosition++);
    int32_t count;
    if (d1 == 0) {
        count = bits.available() / 8; // the run fills the rest of the data
    } else if (d1 < 250) {
        count = d1;
    } else {
        // A two-codeword length. The second codeword may be missing from a
        // damaged stream: that is a malformed run like any other.
        if (bits.available() < 8) {
            return false;
        }
        // 249 is the longest run that one codeword can express. Derandomised values 250 and 10
        // give 250 * 1 + 10 = 260.
        count = 250 * (d1 - 249) + derandomize255(bits.readBits(8), codewordPosition++);
    }
    if (count < 0) {
        return false;
    }
    // An explicit length is at most 250 * 6 + 255 = 1755, so a damaged one cannot ask for a huge
    // buffer. The text is only extended once the segment is complete.
    std::vector<uint8_t> segment(static_cast<size_t>(count));
    for (uint8_t& value : segment) {
        if (bits.available() < 8) {
            return false;
        }
        value = derandomize255(bits.readBits(8), codewordPosition++);
    }
    for (const uint8_t value : segment) {
        result.push_back(static_cast<char16_t>(value)); // ISO-8859-1
    }
    // Moved last, because the loop above still reads the bytes.
    byteSegments.push_back(std::move(segment));
    return true;
}

} // namespace

std::unique_ptr<TDecoderResult> TDecodedBitStreamParser::decode(const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) {
        return nullptr; // no codewords: no symbol, and no result may be empty
    }
    TStreamDecoder state(bytes);
    TMode mode = TMode::ASCII_ENCODE;
    // The loop always ends: a reader that leaves a short tail untouched is followed by the ASCII
    // reader, which consumes at least one codeword.
    while (mode != TMode::PAD_ENCODE && state.bits.available() > 0) {
        bool ok;
        switch (mode) {
        case TMode::ASCII_ENCODE:
            ok = state.readAsciiRun(mode); // also picks the next mode
            break;
        case TMode::C40_ENCODE:
            ok = state.readC40Run();
            mode = TMode::ASCII_ENCODE;
            break;
        case TMode::TEXT_ENCODE:
            ok = state.readTextRun();
            mode = TMode::ASCII_ENCODE;
            break;
        case TMode::ANSIX12_ENCODE:
            ok = state.readX12Run();
            mode = TMode::ASCII_ENCODE;
            break;
        case TMode::EDIFACT_ENCODE:
            ok = state.readEdifactRun();
            mode = TMode::ASCII_ENCODE;
            break;
        // Only Base 256 can arrive here, since the loop condition stops on PAD_ENCODE.
        default:
            ok = state.readBase256Run();
            mode = TMode::ASCII_ENCODE;
            break;
        }
        if (!ok) {
            return nullptr;
        }
    }
    state.result.append(state.resultTrailer);
    std::shared_ptr<IByteSegments> segments;
    if (!state.byteSegments.empty()) {
        // Without a Base 256 run the pointer stays null rather than pointing to an empty list.
        segments = TByteSegments::Create();
        for (std::vector<uint8_t>& segment : state.byteSegments) {
            segments->Add(std::move(segment));
        }
    }
    return std::make_unique<TDecoderResult>(bytes, std::move(state.result), segments, u"");
}

} // namespace pavonis::datamatrix
