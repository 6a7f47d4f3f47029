// TECI / TCharacterSetECI: the character sets that an ECI designator in a QR
// Code bit stream selects for the byte segments after it.
//
// One shared, read-only row per ECI value; encodingName is the name handed to
// the text conversion (engine/common/text_conversion.h), the further names
// are other names of the same character set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pavonis {

class TECI {
public:
    explicit TECI(int32_t value) : FValue(value) {}
    virtual ~TECI() = default;
    int32_t value() const { return FValue; }

protected:
    TECI(const TECI&) = default;
    TECI& operator=(const TECI&) = default;

private:
    int32_t FValue;
};

class TCharacterSetECI final : public TECI {
public:
    TCharacterSetECI(int32_t value, std::vector<std::string> encodingNames);

    // The row for value, or nullptr when value < 0, value >= 900 or no row
    // has that value.
    static const TCharacterSetECI* getCharacterSetECIByValue(int32_t value);

    const std::string& encodingName() const { return FEncodingNames.front(); }
    // Every name of the character set, encodingName first.
    const std::vector<std::string>& encodingNames() const { return FEncodingNames; }

private:
    std::vector<std::string> FEncodingNames;
};

} // namespace pavonis
