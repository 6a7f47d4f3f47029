// TEANManufacturerOrgSupport: the country of the numbering organisation that
// issued an EAN-13 (or UPC-A, looked up in its 13-digit form) product code.
//
// The first three digits of the code select a row of a fixed table of 106
// prefix ranges; the answer is a country code such as "DE", "US/CA" or
// "BE/LU", or an empty text when the prefix belongs to no country (020-029
// store-internal codes, 977 periodicals, ...).
//
//   TEANManufacturerOrgSupport support;
//   support.lookupCountryIdentifier(u"4006381333931");   // u"DE"
//
// The table is a constant built at compile time, so one instance (or many)
// may be used from any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace pavonis {

class TEANManufacturerOrgSupport {
public:
    // One row of the table: prefixes first ... last (inclusive) and their country.
    struct TCountryRange {
        int32_t first;
        int32_t last;
        std::u16string_view code;
    };

    // The country code for the first three digits of productCode; empty when
    // no range holds the prefix, or when productCode does not begin with three
    // decimal digits.
    std::u16string lookupCountryIdentifier(std::u16string_view productCode) const;

    // The whole table, in ascending prefix order (for inspection and tests).
    static std::span<const TCountryRange> countryTable();
};

} // namespace pavonis
