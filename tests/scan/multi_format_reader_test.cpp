// TMultiFormatReader: which readers the hints select and in what order, the
// decoding loop with reset, the fixed order, and move-to-front on request. Fake readers stand in for
// every format so the order is checked whatever readers the engine has.
#include "engine/linear/code39_reader.h"
#include "engine/scan/multi_format_reader.h"
#include "support/row_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <zint.h>

namespace pavonis {
namespace {

using F = TBarcodeFormat;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Shared by the fakes of one test: what happened, in order.
struct TJournal {
    // Each fake appends "reset X" or "decode X" here, so one list shows both the order of the
    // readers and how resets and decodes interleave.
    std::vector<std::string> events;
    // With NONE no fake in these tests matches, so every decode fails and the loop runs through
    // the whole list.
    F finder = F::NONE; // the format whose fake finds a symbol
};

class TFakeReader : public IReader {
public:
    TFakeReader(F format, TJournal& journal) : FFormat(format), FJournal(journal) {}
    F format() const { return FFormat; }

    std::unique_ptr<TReadResult> decode(TBinaryBitmap&, const TDecodeHints*) override {
        FJournal.events.push_back("decode " + std::string(barcodeFormatName(FFormat)));
        // The event is logged before this check, so failed tries show up in the journal too.
        if (FFormat != FJournal.finder) {
            return nullptr;
        }
        return std::make_unique<TReadResult>(u"found", std::vector<uint8_t>{}, TResultPoints{}, FFormat);
    }
    void reset() override { FJournal.events.push_back("reset " + std::string(barcodeFormatName(FFormat))); }

private:
    F FFormat;
    TJournal& FJournal;
};

// Replaces only the making of readers; the choice, order and decoding loop under test stay those
// of the base class.
class TFakeMultiFormatReader : public TMultiFormatReader {
public:
    explicit TFakeMultiFormatReader(TJournal& journal) : FJournal(journal) {}

    // Needs an existing list: Readers() is null before the first setHints and after FreeReaders,
    // and is dereferenced here unchecked. The downcast holds because createReader below makes
    // nothing but TFakeReader.
    std::vector<F> formats() const {
        std::vector<F> list;
        for (const auto& reader : *Readers()) {
            list.push_back(static_cast<const TFakeReader&>(*reader).format());
        }
        return list;
    }

protected:
    std::shared_ptr<IReader> createReader(F format, const TDecodeHints*) const override {
        return std::make_shared<TFakeReader>(format, FJournal);
    }

private:
    TJournal& FJournal;
};

// The order matters as well as the content. DATA_MATRIX must stay last, since the move-to-front
// test builds its expected list by dropping the final element.
const std::vector<F> defaultSet{F::CODE_128, F::UPC_A, F::UPC_E,   F::EAN_13,  F::EAN_8,
                                F::CODE_93,  F::ITF,   F::CODE_39, F::QR_CODE, F::DATA_MATRIX};

TEST(MultiFormatReader, ReaderListFromTheHints) {
    struct TCase {
        const char* name;
        // An absent value passes a null hints pointer, while an empty vector passes a table whose
        // format list is empty; both must lead to the default set.
        std::optional<std::vector<F>> possibleFormats; // nothing: no table
        std::vector<F> expected;
    };
    // A list that selects no reader falls back to the default set. An explicit list of all ten
    // formats does not give the default order: UPC_A, second by default, then comes eighth, after
    // the EAN readers.
    const TCase cases[] = {
        {"no table", std::nullopt, defaultSet},
        {"empty list", std::vector<F>{}, defaultSet},
        {"only a format without a reader", std::vector<F>{F::CODABAR}, defaultSet},
        {"an add-on alone", std::vector<F>{F::UPC_EAN_EXTENSION}, defaultSet},
        {"one format", std::vector<F>{F::EAN_13}, {F::EAN_13}},
        {"fixed order, not the list's",
         std::vector<F>{F::EAN_8, F::CODE_39, F::QR_CODE},
         {F::QR_CODE, F::EAN_8, F::CODE_39}},
        {"all ten reversed",
         std::vector<F>(defaultSet.rbegin(), defaultSet.rend()),
         {F::CODE_128, F::CODE_93, F::ITF, F::QR_CODE, F::DATA_MATRIX, F::EAN_13, F::EAN_8, F::UPC_A,
          F::UPC_E, F::CODE_39}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        TJournal journal;
        TFakeMultiFormatReader reader(journal);
        EXPECT_EQ(reader.Readers(), nullptr); // no list before the first setup
        TDecodeHints hints;
        if (testCase.possibleFormats) {
            hints.put(TDecodeHintType::POSSIBLE_FORMATS, *testCase.possibleFormats);
        }
        reader.setHints(testCase.possibleFormats ? &hints : nullptr);
        EXPECT_EQ(reader.formats(), testCase.expected);
        // The static function must predict the same order as the list setHints has just built.
        EXPECT_EQ(TMultiFormatReader::readerOrder(testCase.possibleFormats ? &hints : nullptr),
                  testCase.expected);
    }
}

TEST(MultiFormatReader, ResetsEachReaderAndKeepsTheOrderUntilAskedToMove) {
    TJournal journal;
    TFakeMultiFormatReader reader(journal);
    TDecodeHints hints;
    hints.put(TDecodeHintType::POSSIBLE_FORMATS, std::vector<F>{F::CODE_128, F::CODE_93, F::ITF, F::QR_CODE});
    reader.setHints(&hints);
    // The content of this tiny frame is irrelevant, because the fakes never look at it.
    test::TBinaryFrame frame(test::frameOfModules({true}, 1, 1, 1));

    // ITF is third of four, so the loop must stop there: QR_CODE is neither reset nor decoded.
    journal.finder = F::ITF;
    const auto result = reader.decode(*frame.image);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->BarcodeFormat(), F::ITF);
    EXPECT_THAT(journal.events, ElementsAre("reset CODE_128", "decode CODE_128", "reset CODE_93",
                                            "decode CODE_93", "reset ITF", "decode ITF"));
    // Decoding never reorders the list.
    EXPECT_THAT(reader.formats(), ElementsAre(F::CODE_128, F::CODE_93, F::ITF, F::QR_CODE));
    reader.moveToFront(F::DATA_MATRIX); // not in the list: nothing
    EXPECT_THAT(reader.formats(), ElementsAre(F::CODE_128, F::CODE_93, F::ITF, F::QR_CODE));
    // On request the finder goes first, the others in their previous order.
    EXPECT_EQ(reader.lastFinder(), F::ITF);
    reader.moveToFront(reader.lastFinder());
    EXPECT_THAT(reader.formats(), ElementsAre(F::ITF, F::CODE_128, F::CODE_93, F::QR_CODE));

    journal.events.clear();
    journal.finder = F::NONE;
    EXPECT_EQ(reader.decode(*frame.image), nullptr);
    // A failed decode clears the finder, so the earlier ITF does not linger.
    EXPECT_EQ(reader.lastFinder(), F::NONE);
    EXPECT_THAT(journal.events,
                ElementsAre("reset ITF", "decode ITF", "reset CODE_128", "decode CODE_128", "reset CODE_93",
                            "decode CODE_93", "reset QR_CODE", "decode QR_CODE"));
    EXPECT_THAT(reader.formats(), ElementsAre(F::ITF, F::CODE_128, F::CODE_93, F::QR_CODE)); // unchanged

    journal.finder = F::QR_CODE;
    ASSERT_NE(reader.decode(*frame.image), nullptr);
    EXPECT_THAT(reader.formats(), ElementsAre(F::ITF, F::CODE_128, F::CODE_93, F::QR_CODE));
    // Moving the last entry shifts the other three back one place and keeps their relative order.
    reader.moveToFront(F::QR_CODE);
    EXPECT_THAT(reader.formats(), ElementsAre(F::QR_CODE, F::ITF, F::CODE_128, F::CODE_93));

    // Without hints the default set decodes.
    journal.finder = F::DATA_MATRIX;
    // Setting hints rebuilds the list, which discards the earlier moves to the front.
    reader.setHints(nullptr);
    ASSERT_NE(reader.decode(*frame.image), nullptr);
    EXPECT_EQ(reader.hints(), nullptr);
    EXPECT_EQ(reader.formats(), defaultSet);
    reader.moveToFront(F::DATA_MATRIX);
    std::vector<F> expected{F::DATA_MATRIX};
    // Copies the first nine defaults behind DATA_MATRIX; the tenth is DATA_MATRIX itself and would
    // otherwise appear twice.
    expected.insert(expected.end(), defaultSet.begin(), defaultSet.end() - 1);
    EXPECT_EQ(reader.formats(), expected);

    // Without a list, decode builds it from the current hints first.
    reader.FreeReaders();
    EXPECT_EQ(reader.Readers(), nullptr);
    journal.events.clear();
    EXPECT_NE(reader.decode(*frame.image), nullptr);
    // The rebuilt list starts with CODE_128 again, so the move of DATA_MATRIX did not survive
    // FreeReaders.
    EXPECT_EQ(journal.events.front(), "reset CODE_128");
    EXPECT_EQ(reader.formats().size(), 10u);
}

TEST(MultiFormatReader, Code39OptionsComeFromTheHints) {
    // "ABCX" is "ABC" with its modulo-43 check character; "+H+I" is "hi" in full ASCII.
    struct TCase {
        std::string_view symbol;
        std::vector<TDecodeHintType> hints;
        std::u16string expected;
    };
    // The check character follows from the values A = 10, B = 11 and C = 12: their sum 33 modulo
    // 43 is 33, which is X. Without the hint it stays in the text as ordinary data.
    const TCase cases[] = {
        {"ABCX", {}, u"ABCX"},
        {"ABCX", {TDecodeHintType::ASSUME_CODE_39_CHECK_DIGIT}, u"ABC"},
        {"+H+I", {}, u"+H+I"},
        {"+H+I", {TDecodeHintType::USE_CODE_39_EXTENDED_MODE}, u"hi"},
    };
    for (const auto& testCase : cases) {
        // The real reader this time, created anew for each case so that no option carries over
        // from the previous one.
        TMultiFormatReader reader;
        TDecodeHints hints;
        hints.put(TDecodeHintType::POSSIBLE_FORMATS, std::vector<F>{F::CODE_39});
        for (const auto key : testCase.hints) {
            // These options are switched on by the key alone, without a value.
            hints.put(key);
        }
        reader.setHints(&hints);
        ASSERT_EQ(reader.Readers()->size(), 1u);
        test::TBinaryFrame frame(
            test::frameOfModules(test::zintModules(BARCODE_CODE39, testCase.symbol), 2, 20, 50));
        const auto result = reader.decode(*frame.image);
        ASSERT_NE(result, nullptr) << testCase.symbol;
        EXPECT_EQ(result->text(), testCase.expected);
    }
}

} // namespace
} // namespace pavonis
