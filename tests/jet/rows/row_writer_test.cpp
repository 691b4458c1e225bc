#include "jet/rows/row_writer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "testlib/engine/new_table.h"

namespace jet::rows {
namespace {

// ID Long, Flag Boolean, Name Text(100), Note Memo, Amount Double: fixed and variable columns.
testlib::NewTable Columns() {
    return testlib::NewTable("T").Long("ID").Boolean("Flag").Text("Name", 100).Memo("Note").Double("Amount");
}

schema::TableDefinition Table() { return testlib::LaidOut(Columns()); }

using LongFields = std::vector<std::optional<std::vector<uint8_t>>>;

// A row encoded into a buffer that held another row must be the row a fresh buffer gets: nothing
// of the earlier row (longer or shorter, other columns Null) may stay behind.
TEST(RowWriterTest, EncodingIntoAReusedBufferGivesTheFreshEncoding) {
    const schema::TableDefinition table = Table();
    RowWriter writer(table);
    const LongFields memo = {std::nullopt, std::nullopt, std::nullopt, std::vector<uint8_t>(12, 0xAB),
                             std::nullopt};
    struct Case {
        std::vector<Value> values;
        LongFields fields;
    };
    const Case cases[] = {
        {{Value::Long(7), Value::Boolean(true), Value::Text(std::string(90, 'x')), Value::Text("m"),
          Value::Double(2.5)},
         memo},
        {{Value::Long(8), Value::Boolean(false), Value(), Value(), Value()}, {}},
        {{Value(), Value::Boolean(true), Value::Text("Größe"), Value(), Value::Double(-1)}, {}},
        {{Value::Long(-1), Value(), Value::Text("abc"), Value::Text("m"), Value()}, memo},
    };
    std::vector<uint8_t> reused;
    for (const Case& c : cases) {
        Result<std::vector<uint8_t>> fresh = writer.Encode(c.values, c.fields);
        ASSERT_TRUE(fresh.ok()) << fresh.status().ToString();
        ASSERT_TRUE(writer.EncodeInto(c.values, c.fields, &reused).ok());
        EXPECT_EQ(reused, *fresh);
    }
}

// A row encoded with stand-ins of its long values' sizes takes the real fields in place: the bytes
// are those of encoding the row with the fields, and a field of another size is refused.
TEST(RowWriterTest, LongFieldsPlacedIntoTheStandInsGiveTheRowEncodedWithThem) {
    // A second memo between two texts, so that data follows a placed field.
    const schema::TableDefinition table = testlib::LaidOut(Columns().Text("Title", 50).Memo("Extra"));
    const RowWriter writer(table);
    const std::vector<Value> values = {Value::Long(1),   Value(), Value::Text("vorne"),
                                       Value::Text("m"), Value(), Value::Text("hinten"),
                                       Value::Text("x")};
    auto fields = [](size_t note, uint8_t fill, size_t extra) {
        return LongFields{std::nullopt,
                          std::nullopt,
                          std::nullopt,
                          std::vector<uint8_t>(note, fill),
                          std::nullopt,
                          std::nullopt,
                          std::vector<uint8_t>(extra, uint8_t(fill + 1))};
    };
    std::vector<uint8_t> row;
    ASSERT_TRUE(writer.EncodeInto(values, fields(13, 0, 12), &row).ok());
    const std::vector<uint8_t> stand_in = row;
    ASSERT_TRUE(writer.PlaceLongFields(fields(13, 0xA0, 12), row));
    EXPECT_EQ(row, writer.Encode(values, fields(13, 0xA0, 12)).value());
    // Other sizes: nothing placed.
    std::vector<uint8_t> other = stand_in;
    EXPECT_FALSE(writer.PlaceLongFields(fields(12, 0xA0, 12), other));
    EXPECT_FALSE(writer.PlaceLongFields(fields(13, 0xA0, 20), other));
    EXPECT_EQ(other, stand_in);
}

// A definition whose column ids run past its null mask (a damaged TDEF) is refused, not written
// past the mask.
TEST(RowWriterTest, AColumnIdOutsideTheNullMaskIsRefused) {
    schema::TableDefinition table = Table();
    table.columns[4].column_id = 40;
    Result<std::vector<uint8_t>> row =
        RowWriter(table).Encode({Value::Long(1), Value(), Value(), Value(), Value::Double(1)}, {});
    EXPECT_EQ(row.status().number(), ErrorNumber::kInvalidOperation);
}

}  // namespace
}  // namespace jet::rows
