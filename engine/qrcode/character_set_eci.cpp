// The ECI value to character-set table.
#include "engine/qrcode/character_set_eci.h"

#include <map>
#include <utility>

namespace pavonis {

namespace {

// Maps an ECI number to a shared row of character-set names. The table is built once, by the first
// lookup that passes the range check, and keeps its rows in a vector, with a map from each value
// to its row's index. Lookups return pointers into that vector, so no row may be added or moved
// once the build is done. Two values for the same character set, such as 0 and 2, still get a row
// each.
struct TEciTable {
    std::vector<TCharacterSetECI> rows;
    std::map<int32_t, size_t> byValue;
};

const TEciTable& eciTable() {
    // A function-local static is initialised by the first call, even when several threads arrive
    // together, and is only read after that.
    static const TEciTable table = [] {
        TEciTable built;
        const std::vector<std::pair<int32_t, std::vector<std::string>>> rows = {
            {0, {"CP437"}},
            {1, {"ISO-8859-1", "ISO8859_1"}},
            {2, {"CP437"}},
            {3, {"ISO-8859-1", "ISO8859_1"}},
            {4, {"ISO-8859-2", "ISO8859_2"}},
            {5, {"ISO-8859-3", "ISO8859_3"}},
            {6, {"ISO-8859-4", "ISO8859_4"}},
            {7, {"ISO-8859-5", "ISO8859_5"}},
            {8, {"ISO-8859-6", "ISO8859_6"}},
            {9, {"ISO-8859-7", "ISO8859_7"}},
            {10, {"ISO-8859-8", "ISO8859_8"}},
            {11, {"ISO-8859-9", "ISO8859_9"}},
            // ECI 12, 16 and 18 designate Latin-6, Latin-8 and Latin-10; each
            // converts with its own part of ISO 8859.
            {12, {"ISO-8859-10", "ISO8859_10"}},
            {13, {"ISO-8859-11", "ISO8859_11"}},
            {15, {"ISO-8859-13", "ISO8859_13"}},
            {16, {"ISO-8859-14", "ISO8859_14"}},
            {17, {"ISO-8859-15", "ISO8859_15"}},
            {18, {"ISO-8859-16", "ISO8859_16"}},
            {20, {"SJIS", "Shift_JIS"}},
            {21, {"WINDOWS-1250", "CP1250"}},
            {22, {"WINDOWS-1251", "CP1251"}},
            {23, {"WINDOWS-1252", "CP1252"}},
            {24, {"WINDOWS-1256", "CP1256"}},
            {25, {"UTF-16BE", "UNICODEBIG"}},
            {26, {"UTF-8", "UTF8"}},
            {27, {"US-ASCII"}},
            {170, {"US-ASCII"}},
            {28, {"BIG5"}},
            {29, {"GB18030", "GB2312", "EUC_CN", "GBK"}},
            {30, {"EUC-KR", "EUC_KR"}},
        };
        built.rows.reserve(rows.size());
        for (const auto& [value, names] : rows) {
            // The size before the append is the index the new row gets, so this must come before
            // emplace_back. Index and value differ where the numbering has gaps: 26 is stored at
            // index 24.
            built.byValue[value] = built.rows.size();
            built.rows.emplace_back(value, names);
        }
        return built;
    }();
    return table;
}

} // namespace

TCharacterSetECI::TCharacterSetECI(int32_t value, std::vector<std::string> encodingNames)
    : TECI(value), FEncodingNames(std::move(encodingNames)) {}

const TCharacterSetECI* TCharacterSetECI::getCharacterSetECIByValue(int32_t value) {
    if (value < 0 || value >= 900) {
        return nullptr;
    }
    const TEciTable& table = eciTable();
    const auto found = table.byValue.find(value);
    // Values inside the range can still lack a row, for example 14 and 19.
    if (found == table.byValue.end()) {
        return nullptr;
    }
    return &table.rows[found->second];
}

} // namespace pavonis
