// QR Code bit-stream decoding: segment by segment into text.
#include "engine/qrcode/decoded_bit_stream_parser.h"

#include "engine/common/bit_source.h"
#include "engine/common/byte_segments.h"
#include "engine/common/text_conversion.h"
#include "engine/qrcode/character_set_eci.h"
#include "engine/qrcode/mode.h"
#include "engine/qrcode/string_utils.h"

#include <optional>
#include <string>

namespace pavonis::qrcode {

namespace {

// Index -> character of alphanumeric mode; digits 0-9 come first, so numeric
// mode uses the same table.
constexpr char16_t ALPHANUMERIC_CHARS[45] = {
    u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7', u'8', u'9', u'A', u'B', u'C', u'D', u'E',
    u'F', u'G', u'H', u'I', u'J', u'K', u'L', u'M', u'N', u'O', u'P', u'Q', u'R', u'S', u'T',
    u'U', u'V', u'W', u'X', u'Y', u'Z', u' ', u'$', u'%', u'*', u'+', u'-', u'.', u'/', u':'};

constexpr char16_t GS = 0x1D; // group separator, what a lone "%" stands for under FNC1

int32_t readInt(TBitSource& bits, int32_t numBits) {
    return static_cast<int32_t>(bits.readBits(numBits));
}

// A field that a damaged stream may cut short: nothing when fewer than
// numBits bits are left.
std::optional<int32_t> readField(TBitSource& bits, int32_t numBits) {
    if (bits.available() < numBits) {
        return std::nullopt;
    }
    return readInt(bits, numBits);
}

// Appends the character for an alphanumeric value; false for 45 and above,
// which no encoder writes.
bool appendAlphanumericChar(int32_t value, std::u16string& result) {
    if (value < 0 || value >= 45) {
        return false;
    }
    result.push_back(ALPHANUMERIC_CHARS[value]);
    return true;
}

bool readNumeric(TBitSource& bits, std::u16string& result, int32_t count) {
    // Three digits per 10 bits, then two in 7 bits or one in 4 bits.
    while (count >= 3) {
        if (bits.available() < 10) {
            return false;
        }
        const int32_t group = readInt(bits, 10);
        if (group >= 1000) {
            return false;
        }
        appendAlphanumericChar(group / 100, result);
        appendAlphanumericChar((group / 10) % 10, result);
        appendAlphanumericChar(group % 10, result);
        count -= 3;
    }
    if (count == 2) {
        if (bits.available() < 7) {
            return false;
        }
        const int32_t pair = readInt(bits, 7);
        if (pair >= 100) {
            return false;
        }
        appendAlphanumericChar(pair / 10, result);
        appendAlphanumericChar(pair % 10, result);
    } else if (count == 1) {
        if (bits.available() < 4) {
            return false;
        }
        const int32_t digit = readInt(bits, 4);
        if (digit >= 10) {
            return false;
        }
        appendAlphanumericChar(digit, result);
    }
    return true;
}

bool readAlphanumeric(TBitSource& bits, std::u16string& result, int32_t count, bool fnc1) {
    const size_t start = result.size();
    // Two characters per 11 bits (45 * first + second), a last one in 6 bits.
    while (count > 1) {
        if (bits.available() < 11) {
            return false;
        }
        const int32_t pairValue = readInt(bits, 11);
        if (!appendAlphanumericChar(pairValue / 45, result) ||
            !appendAlphanumericChar(pairValue % 45, result)) {
            return false;
        }
        count -= 2;
    }
    if (count == 1) {
        if (bits.available() < 6) {
            return false;
        }
        if (!appendAlphanumericChar(readInt(bits, 6), result)) {
            return false;
        }
    }
    if (fnc1) {
        // "%%" stands for "%", a lone "%" for the group separator.
        for (size_t i = start; i < result.size(); ++i) {
            if (result[i] == u'%') {
                if (i + 1 < result.size() && result[i + 1] == u'%') {
                    result.erase(i + 1, 1);
                } else {
                    result[i] = GS;
                }
            }
        }
    }
    return true;
}

bool readByteSegment(TBitSource& bits, std::u16string& result, int32_t count,
                     const TCharacterSetECI* charsetEci, IByteSegments& byteSegments,
                     const TDecodeHints* hints) {
    if (8 * static_cast<int64_t>(count) > bits.available()) {
        return false;
    }
    std::vector<uint8_t> segmentBytes(static_cast<size_t>(count));
    for (uint8_t& byte : segmentBytes) {
        byte = static_cast<uint8_t>(bits.readBits(8));
    }
    // Without an ECI the character set is not stated: guess it from the bytes.
    const std::string encoding =
        charsetEci != nullptr ? charsetEci->encodingName() : TStringUtils::guessEncoding(segmentBytes, hints);
    const auto text = convertToText(segmentBytes, encoding);
    if (!text) {
        return false;
    }
    result += *text;
    byteSegments.Add(std::move(segmentBytes));
    return true;
}

// Kanji and Hanzi pack a two-byte character into 13 bits: the distance from
// the start of its range, in rows of rowLength codes. Each value maps back to
// a two-byte code in one of two ranges split at splitAt.
bool readDoubleByteSegment(TBitSource& bits, std::u16string& result, int32_t count, int32_t rowLength,
                           int32_t splitAt, int32_t lowOffset, int32_t highOffset,
                           const std::string& encoding) {
    if (13 * static_cast<int64_t>(count) > bits.available()) {
        return false;
    }
    std::vector<uint8_t> buffer;
    buffer.reserve(2 * static_cast<size_t>(count));
    for (int32_t c = 0; c < count; ++c) {
        const int32_t packed = readInt(bits, 13);
        int32_t code = ((packed / rowLength) << 8) | (packed % rowLength);
        code += code < splitAt ? lowOffset : highOffset;
        buffer.push_back(static_cast<uint8_t>((code >> 8) & 0xFF));
        buffer.push_back(static_cast<uint8_t>(code & 0xFF));
    }
    const auto text = convertToText(buffer, encoding);
    if (!text) {
        return false;
    }
    result += *text;
    return true;
}

bool readKanji(TBitSource& bits, std::u16string& result, int32_t count) {
    // Shift_JIS 0x8140-0x9FFC and 0xE040-0xEBBF, 192 codes per lead byte.
    return readDoubleByteSegment(bits, result, count, 0xC0, 0x1F00, 0x8140, 0xC140, TStringUtils::SHIFT_JIS);
}

bool readHanzi(TBitSource& bits, std::u16string& result, int32_t count) {
    // GB2312 0xA1A1-0xAAFE and 0xB0A1-0xFAFE, 96 codes per lead byte.
    return readDoubleByteSegment(bits, result, count, 0x60, 0x0A00, 0xA1A1, 0xA6A1, TStringUtils::GB2312);
}

// The ECI value in one, two or three bytes; the prefix 0, 10 or 110 of the
// first byte tells how many. Nothing for a longer prefix or a cut-off value.
std::optional<int32_t> readECIDesignator(TBitSource& bits) {
    const std::optional<int32_t> firstByte = readField(bits, 8);
    if (!firstByte) {
        return std::nullopt;
    }
    if ((*firstByte & 0x80) == 0) {
        return *firstByte & 0x7F;
    }
    if ((*firstByte & 0xC0) == 0x80) {
        const std::optional<int32_t> lowByte = readField(bits, 8);
        if (!lowByte) {
            return std::nullopt;
        }
        return ((*firstByte & 0x3F) << 8) | *lowByte;
    }
    if ((*firstByte & 0xE0) == 0xC0) {
        const std::optional<int32_t> lowBits = readField(bits, 16);
        if (!lowBits) {
            return std::nullopt;
        }
        return ((*firstByte & 0x1F) << 16) | *lowBits;
    }
    return std::nullopt;
}

// CR LF -> LF, then LF -> CR: lines separated by CR alone.
std::u16string normaliseLineBreaks(const std::u16string& text) {
    std::u16string normalised;
    normalised.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            continue; // the LF that follows becomes the CR
        }
        normalised.push_back(text[i] == u'\n' ? u'\r' : text[i]);
    }
    return normalised;
}

} // namespace

std::unique_ptr<TDecoderResult> TDecodedBitStreamParser::decode(const std::vector<uint8_t>& bytes,
                                                                const TVersion& version,
                                                                const TErrorCorrectionLevel* ecLevel,
                                                                const TDecodeHints* hints) {
    if (bytes.empty()) {
        return nullptr; // no codewords: no symbol, and no result may be empty
    }
    TBitSource bits(bytes);
    std::u16string result;
    result.reserve(50);
    auto byteSegments = std::make_shared<TByteSegments>();
    int32_t sequence = -1;
    int32_t parity = -1;
    const TCharacterSetECI* charsetEci = nullptr;
    bool fnc1 = false;

    // Every malformed stream (unknown mode indicator, a field past the end, a
    // bad ECI prefix, a value out of range) ends the parse with nothing.
    while (true) {
        // Fewer than 4 bits left: the terminator may be left out.
        const TMode* mode =
            bits.available() < 4 ? &TMode::TERMINATOR() : TMode::findForBits(readInt(bits, 4));
        if (mode == nullptr) {
            return nullptr;
        }
        if (mode == &TMode::TERMINATOR()) {
            break;
        }
        if (mode == &TMode::FNC1_FIRST_POSITION() || mode == &TMode::FNC1_SECOND_POSITION()) {
            fnc1 = true;
        } else if (mode == &TMode::STRUCTURED_APPEND()) {
            if (bits.available() < 16) {
                return nullptr;
            }
            sequence = readInt(bits, 8);
            parity = readInt(bits, 8);
        } else if (mode == &TMode::ECI()) {
            const std::optional<int32_t> designator = readECIDesignator(bits);
            if (!designator) {
                return nullptr;
            }
            charsetEci = TCharacterSetECI::getCharacterSetECIByValue(*designator);
            if (charsetEci == nullptr) {
                return nullptr;
            }
        } else if (mode == &TMode::HANZI()) {
            const std::optional<int32_t> subset = readField(bits, 4);
            if (!subset) {
                return nullptr;
            }
            const std::optional<int32_t> hanziCount = readField(bits, mode->getCharacterCountBits(version));
            if (!hanziCount) {
                return nullptr;
            }
            constexpr int32_t gb2312Subset = 1;
            if (*subset == gb2312Subset && !readHanzi(bits, result, *hanziCount)) {
                return nullptr;
            }
        } else {
            const std::optional<int32_t> count = readField(bits, mode->getCharacterCountBits(version));
            if (!count) {
                return nullptr;
            }
            bool ok = false;
            if (mode == &TMode::NUMERIC()) {
                ok = readNumeric(bits, result, *count);
            } else if (mode == &TMode::ALPHANUMERIC()) {
                ok = readAlphanumeric(bits, result, *count, fnc1);
            } else if (mode == &TMode::BYTE()) {
                ok = readByteSegment(bits, result, *count, charsetEci, *byteSegments, hints);
            } else if (mode == &TMode::KANJI()) {
                ok = readKanji(bits, result, *count);
            }
            if (!ok) {
                return nullptr;
            }
        }
    }

    std::shared_ptr<IByteSegments> segments;
    if (byteSegments->Count() > 0) {
        segments = byteSegments;
    }
    return std::make_unique<TDecoderResult>(bytes, normaliseLineBreaks(result), segments,
                                            ecLevel != nullptr ? ecLevel->Name() : std::u16string(), sequence,
                                            parity);
}

} // namespace pavonis::qrcode
