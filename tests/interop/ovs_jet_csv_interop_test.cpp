// Our CSV next to what mdb-export prints for the same table with ISO dates: byte for byte the same
// wherever mdbtools reads the values right (it cannot tell a zero-length text from Null, cuts binary
// at a zero byte and drops milliseconds, so the table holds none of those).
#include <gtest/gtest.h>

#include <string>

#include "testlib/interop_support.h"
#include "testlib/ovs_jet_tool.h"
#include "testlib/write_test_tables.h"

namespace {

using jet::ColumnType;
using jet::Value;

TEST(OvsJetCsvInterop, SameTextAsMdbExport) {
    std::string output;
    if (interop::Run("command -v mdb-export", &output) != 0)
        GTEST_SKIP() << "mdbtools (mdb-export) is not installed";
    testlib::TempDir dir;
    std::string file = dir.File("texts.mdb");
    auto def = jet::write_test::NewTable("TidxTexts")
                   .Column("ID", ColumnType::kLong, 4)
                   .Index("PrimaryKey", {0}, 0x89, 1)
                   .Column("Name", ColumnType::kText, 200)
                   .Column("Text", ColumnType::kMemo)
                   .Column("Changed", ColumnType::kDateTime, 8)
                   .Column("Price", ColumnType::kCurrency, 8)
                   .Column("Level", ColumnType::kDouble, 8)
                   .Column("Active", ColumnType::kBoolean, 1)
                   .Column("Kind", ColumnType::kInteger, 2)
                   .def();
    const char* kTexts[] = {"Übertemperatur im Kessel @1@", "Druck \"hoch\", sofort prüfen",
                            "Zeile 1\r\nZeile 2",           "Störung, quittieren",
                            "'; DROP TABLE x; --",          "Füllstand"};
    std::vector<jet::Row> rows;
    for (int32_t i = 1; i <= 300; ++i) {  // enough rows for several data pages
        const char* text = kTexts[i % 6];
        rows.push_back(
            {Value::Long(i), Value::Text("Text_" + std::to_string(i) + (i % 7 == 0 ? " äöüß" : "")),
             i % 5 == 0 ? Value() : Value::Text(text), Value::DateTime(36526.0 + i * 1.375),
             Value::Currency(i * 12345 - 900000), Value::Double(i / 8.0 - 3), Value::Boolean(i % 2 == 0),
             i % 3 == 0 ? Value() : Value::Integer(static_cast<int16_t>(-i))});
    }
    ovs_jet_test::MakeDatabase(file, {{def, rows}});

    std::string ours = dir.File("ours.csv"), theirs = dir.File("mdb-export.csv");
    using interop::detail::Quote;
    ASSERT_EQ(interop::Run(Quote(interop::detail::OvsJet()) + " export " + Quote(file) +
                               " --csv --table TidxTexts > " + Quote(ours),
                           &output),
              0)
        << output;
    ASSERT_EQ(
        interop::Run("mdb-export -T '%Y-%m-%d %H:%M:%S' " + Quote(file) + " TidxTexts > " + Quote(theirs),
                     &output),
        0)
        << output;
    EXPECT_EQ(interop::Run("cmp " + Quote(ours) + " " + Quote(theirs), &output), 0) << output;
    auto bytes = testlib::ReadAll(ours);
    EXPECT_GT(bytes.size(), 300u * 40);
}

}  // namespace
