#include "jet/index/table_indexes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "jet/index/index_check.h"
#include "jet/index/index_tree.h"
#include "testlib/engine/index_test_table.h"
#include "testlib/engine/memory_page_store.h"

namespace jet::index {
namespace {

constexpr uint32_t kOwner = 7;

schema::TableDefinition Table() { return testlib::IndexTestTable(kOwner); }

struct Fixture {
    schema::TableDefinition table = Table();
    testlib::MemoryPageStore store;
    std::vector<RowWithId> rows;
    std::unique_ptr<TableIndexes> indexes;
    Fixture() {
        for (const auto& idx : table.real_indexes) store.AddRoot(idx.root_page, kOwner);
        indexes = std::make_unique<TableIndexes>(store, table);
    }
    Status Insert(std::vector<Value> values) {
        schema::RowPointer id{static_cast<uint32_t>(200 + rows.size() / 100),
                              static_cast<uint8_t>(rows.size() % 100)};
        JET_ASSIGN_OR_RETURN(IndexPlan plan, indexes->PrepareInsert(values));
        JET_ASSIGN_OR_RETURN(bool counts, indexes->ApplyChanges(table, plan, id));
        (void)counts;
        rows.emplace_back(id, std::move(values));
        return Status::OK();
    }
    Status Update(size_t i, std::vector<Value> values) {
        // The one-off calls, as a writer without a kept TableIndexes makes them.
        JET_ASSIGN_OR_RETURN(IndexPlan plan,
                             PrepareUpdate(store, table, rows[i].first, rows[i].second, values));
        JET_ASSIGN_OR_RETURN(bool counts, ApplyChanges(store, table, plan, rows[i].first));
        indexes = std::make_unique<TableIndexes>(store, table);  // its pages are stale now
        (void)counts;
        rows[i].second = std::move(values);
        return Status::OK();
    }
    std::vector<std::string> Check() { return CheckTableIndexes(store, table, rows); }
};

std::vector<Value> Row(int32_t id, const std::string& name, std::optional<int32_t> parent) {
    return {Value::Long(id), Value::Text(name), parent ? Value::Long(*parent) : Value()};
}

TEST(TableIndexesTest, InsertsKeepEveryIndexConsistent) {
    Fixture f;
    for (int i = 1; i <= 600; ++i) {
        std::string name = "Text " + std::to_string(i) + (i % 7 == 0 ? " \xC3\xA4\xC3\xB6\xC3\xBC" : "");
        ASSERT_TRUE(f.Insert(Row(i, name, i % 5 == 0 ? std::nullopt : std::optional<int32_t>(i % 10))).ok())
            << i;
    }
    EXPECT_EQ(f.Check(), std::vector<std::string>{});
    EXPECT_EQ(f.table.real_indexes[0].unique_entry_count, 600u);
    EXPECT_EQ(f.table.real_indexes[1].unique_entry_count, 600u);
    EXPECT_EQ(f.table.real_indexes[2].unique_entry_count, 8u);  // parents 1-4, 6-9; Nulls left out
    IndexTree by_parent(f.store, f.table.real_indexes[2], kOwner);
    size_t entries = 0;
    ASSERT_TRUE(by_parent.ForEachEntry([&](const IndexEntry&) { return ++entries, true; }).ok());
    EXPECT_EQ(entries, 480u);
}

TEST(TableIndexesTest, RejectedRowsWriteNothing) {
    Fixture f;
    ASSERT_TRUE(f.Insert(Row(1, "M\xC3\xBCller", 1)).ok());
    ASSERT_TRUE(f.Insert(Row(2, "Other", 1)).ok());
    struct Case {
        std::vector<Value> values;
        ErrorNumber number;
        const char* why;
    };
    const Case cases[] = {
        {Row(1, "New", 1), ErrorNumber::kDuplicateKey, "primary key taken"},
        {Row(3, "M\xC3\x9CLLER", 1), ErrorNumber::kDuplicateKey, "unique text keys ignore case"},
        {Row(3, "M\xC3\xBCller   ", 1), ErrorNumber::kDuplicateKey, "and trailing blanks"},
        {{Value(), Value::Text("x"), Value()}, kNullInIndex, "Null in the primary key"},
        {Row(3, "\xF0\x9F\x98\x80", 1), ErrorNumber::kNotSupported, "a character the sort order table lacks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        int writes = f.store.writes;
        auto plan = PrepareInsert(f.store, f.table, c.values);
        EXPECT_EQ(plan.status().number(), c.number);
        EXPECT_EQ(f.store.writes, writes);
    }
    // "Muller" differs from "Müller" in the accent section only: a different key.
    EXPECT_TRUE(f.Insert(Row(3, "Muller", 1)).ok());
    // Nulls do not collide in a unique index that allows them.
    EXPECT_TRUE(f.Insert({Value::Long(4), Value(), Value()}).ok());
    EXPECT_TRUE(f.Insert({Value::Long(5), Value(), Value()}).ok());
    EXPECT_EQ(f.Check(), std::vector<std::string>{});
}

TEST(TableIndexesTest, UpdatesMoveOnlyChangedKeys) {
    Fixture f;
    for (int i = 1; i <= 50; ++i) ASSERT_TRUE(f.Insert(Row(i, "n" + std::to_string(i), i % 3)).ok());
    auto same = PrepareUpdate(f.store, f.table, f.rows[4].first, f.rows[4].second, Row(5, "N5", 2));
    ASSERT_TRUE(same.ok());
    EXPECT_TRUE(same->changes.empty());  // "n5" -> "N5": same key bytes, index untouched
    EXPECT_EQ(f.Update(4, Row(5, "n6", 2)).number(), ErrorNumber::kDuplicateKey);  // another row's name
    ASSERT_TRUE(f.Update(4, Row(5, "renamed", std::nullopt)).ok());
    ASSERT_TRUE(f.Update(9, Row(1000, "n10", 1)).ok());  // a primary key change moves the entry
    EXPECT_EQ(f.Check(), std::vector<std::string>{});
    // A stored name the engine cannot encode (as Access may have written it) does not block an
    // update of the other columns; changing it is refused before anything is written.
    f.rows[7].second[1] = Value::Text("\xF0\x9F\x98\x80");
    auto other = PrepareUpdate(f.store, f.table, f.rows[7].first, f.rows[7].second,
                               {Value::Long(8), Value::Text("\xF0\x9F\x98\x80"), Value::Long(5)});
    ASSERT_TRUE(other.ok()) << other.status().ToString();
    EXPECT_EQ(other->changes.size(), 1u);  // ParentID only
    EXPECT_EQ(
        PrepareUpdate(f.store, f.table, f.rows[7].first, f.rows[7].second, Row(8, "x", 2)).status().number(),
        ErrorNumber::kNotSupported);
    IndexTree by_name(f.store, f.table.real_indexes[1], kOwner);
    Key k;
    ASSERT_TRUE(AppendColumnKey(f.table.columns[1], true, Value::Text("RENAMED"), k).ok());
    EXPECT_EQ(*by_name.Find(k), std::vector<schema::RowPointer>{f.rows[4].first});
}

TEST(TableIndexesTest, KeptPagesAreDroppedWithAnAbandonedOperation) {
    Fixture f;
    for (int i = 1; i <= 400; ++i) ASSERT_TRUE(f.Insert(Row(i, "t" + std::to_string(i), 1)).ok());
    const auto saved = f.store.pages();
    testlib::MemoryPageStore other;  // a second door to the same pages, as one batch per operation
    other.Restore(saved);
    f.indexes->UseStore(other);
    auto plan = f.indexes->PrepareInsert(Row(401, "t401", 1));
    ASSERT_TRUE(plan.ok());
    ASSERT_TRUE(f.indexes->ApplyChanges(f.table, *plan, schema::RowPointer{900, 0}).ok());
    EXPECT_EQ(f.store.pages(), saved);  // written through the other store only
    // The operation is dropped: its pages never reach the file.
    f.indexes->UseStore(f.store);
    f.indexes->DropCache();
    Key k;
    ASSERT_TRUE(AppendColumnKey(f.table.columns[1], true, Value::Text("t401"), k).ok());
    EXPECT_TRUE(f.indexes->tree(1).Find(k)->empty());
    EXPECT_TRUE(f.Insert(Row(401, "t401", 1)).ok());
    f.table.real_indexes[0].unique_entry_count -=
        1;  // the dropped operation's count, as its TDEF write is dropped too
    EXPECT_EQ(f.Check(), std::vector<std::string>{});
}

}  // namespace
}  // namespace jet::index
