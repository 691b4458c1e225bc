/*
 * Turns a bare table or column definition into one with a row layout, and puts a new table's pages
 * into a write batch. PrepareNewTable checks and numbers a definition in memory only.
 * PrepareNewColumn borrows it for a one-column table, then shifts the result past the columns
 * already there. WriteNewTable relies on that numbering, so it runs after a successful
 * PrepareNewTable; it allocates pages first and encodes the definition last, once the page numbers
 * and map pointers are known.
 */
#include "jet/engine/table_layout.h"

#include <algorithm>

#include "jet/index/index_page.h"
#include "jet/schema/names.h"
#include "jet/schema/tdef_writer.h"
#include "jet/storage/data_page_writer.h"
#include "jet/storage/usage_map_format.h"
#include "jet/storage/usage_map_writer.h"

namespace jet::engine {

uint16_t FixedColumnLength(ColumnType type) {
    switch (type) {
        case ColumnType::kBoolean:
            return 1;  // as Access declares it; the value is the null-mask bit
        case ColumnType::kByte:
            return 1;
        case ColumnType::kInteger:
            return 2;
        case ColumnType::kLong:
            return 4;
        case ColumnType::kCurrency:
            return 8;
        case ColumnType::kSingle:
            return 4;
        case ColumnType::kDouble:
            return 8;
        case ColumnType::kDateTime:
            return 8;
        case ColumnType::kGuid:
            return 16;
        case ColumnType::kNumeric:
            return 17;
        // PrepareNewTable asks only for types that IsVariable rejects, so a new fixed-size type
        // needs its own case above: with 0 it would share its offset with the next fixed column.
        default:
            return 0;
    }
}

namespace {

// PrepareNewTable tests for a Text column marked fixed before it asks this, so the answer for
// kText covers only the variable kind.
bool IsVariable(ColumnType type) {
    return type == ColumnType::kText || type == ColumnType::kBinary || type == ColumnType::kMemo ||
           type == ColumnType::kOle;
}

Status Refuse(const std::string& why) {
    return Status::WithDescription(ErrorNumber::kInvalidOperation, "Invalid field definition.", why);
}

}  // namespace

// Changes the definition as it goes: after a refusal the earlier columns are already numbered and
// flagged, so the result is usable only on OK.
Status PrepareNewTable(schema::TableDefinition& t) {
    // size() counts bytes, so the bound is 192, enough for 64 characters of three bytes each.
    if (t.name.empty() || t.name.size() > 64 * 3) return Refuse("table name");
    if (t.columns.empty()) return Refuse("a table needs at least one column");
    if (t.columns.size() > 255) return Refuse("more than 255 columns");
    // `variable` numbers the variable columns and `fixed_offset` is the next free byte of the
    // fixed area. Long, Text, Double give the Long offset 0, the Text variable index 0 and the
    // Double offset 4, ending with fixed_offset at 12.
    uint16_t variable = 0, fixed_offset = 0;
    for (size_t i = 0; i < t.columns.size(); ++i) {
        schema::ColumnDef& c = t.columns[i];
        if (c.name.empty()) return Refuse("a column without a name");
        for (size_t j = 0; j < i; ++j) {
            if (schema::NamesEqual(t.columns[j].name, c.name)) {
                return Status::Error(ErrorNumber::kFieldExists, "column " + c.name);
            }
        }
        c.column_id = static_cast<uint16_t>(i);
        // A Text column the caller marks fixed is a fixed-length one (its values padded with blanks);
        // every other column's kind follows from its type.
        const bool fixed_text = c.type == ColumnType::kText && c.is_fixed();
        // The fixed bit is cleared so that a caller's mark cannot survive on a variable type; the
        // branches for fixed columns set it again. fixed_text has to be taken before this.
        c.flags = static_cast<uint8_t>(c.flags & ~0x01);
        c.flags |= 0x02;  // updatable
        if (fixed_text) {
            // Lengths are bytes, two to a character, so odd ones are refused and 510 means 255
            // characters. A fixed Text must name its size, while a variable one with length 0 gets
            // the maximum.
            if (c.length == 0 || c.length > 510 || c.length % 2 != 0)
                return Refuse("Text size of column " + c.name);
            c.flags |= 0x01;
            c.variable_index = 0;
            c.extended_flags = 0;  // the field has its size; nothing to compress
            c.sort_order = c.sort_order ? c.sort_order : 0x0409;
            c.fixed_offset = fixed_offset;
            fixed_offset = static_cast<uint16_t>(fixed_offset + c.length);
        } else if (IsVariable(c.type)) {
            c.variable_index = variable++;
            c.fixed_offset = 0;
            if (c.type == ColumnType::kText) {
                if (c.length == 0) c.length = 510;
                if (c.length > 510 || c.length % 2 != 0) return Refuse("Text size of column " + c.name);
            } else if (c.type == ColumnType::kBinary) {
                // Binary counts single bytes, so odd lengths pass; the default of 255 is below the
                // largest size a caller may ask for.
                if (c.length == 0) c.length = 255;
                if (c.length > 510) return Refuse("Binary size of column " + c.name);
            } else {
                c.length = 0;
            }
            if (c.type == ColumnType::kText || c.type == ColumnType::kMemo)
                c.sort_order = c.sort_order ? c.sort_order : 0x0409;
        } else {
            c.flags |= 0x01;
            c.variable_index = 0;
            c.length = FixedColumnLength(c.type);
            // A Boolean takes no room in the fixed area even though its length is 1. Long,
            // Boolean, Integer get offsets 0, 0 and 4, and fixed_offset ends at 6.
            c.fixed_offset = c.type == ColumnType::kBoolean ? 0 : fixed_offset;
            if (c.type != ColumnType::kBoolean) fixed_offset = static_cast<uint16_t>(fixed_offset + c.length);
        }
        if (c.is_auto_number() && c.type != ColumnType::kLong)
            return Refuse("AutoNumber column " + c.name + " must be Long");
    }
    t.max_column_count = static_cast<uint16_t>(t.columns.size());
    t.variable_column_count = variable;
    // With an increment of 0, AssignAutoNumbers would give each new row the same number.
    if (t.auto_number_increment == 0) t.auto_number_increment = 1;
    for (size_t r = 0; r < t.real_indexes.size(); ++r) {
        schema::RealIndexDef& ri = t.real_indexes[r];
        ri.number = static_cast<uint32_t>(r);
        ri.flags |= 0x80;  // set by every Jet 4 engine
        if (ri.columns.empty() || ri.columns.size() > 10) return Refuse("index column count");
        for (const schema::IndexColumn& ic : ri.columns) {
            // Column ids equal positions in `columns` here, so a comparison with the size is
            // enough to show that the column exists.
            if (ic.column_id >= t.columns.size()) return Refuse("index on a column that does not exist");
        }
    }
    for (size_t l = 0; l < t.logical_indexes.size(); ++l) {
        schema::LogicalIndexDef& li = t.logical_indexes[l];
        li.number = static_cast<uint32_t>(l);
        if (li.real_index >= t.real_indexes.size())
            return Refuse("logical index " + li.name + " without its index");
        for (size_t k = 0; k < l; ++k) {
            if (schema::NamesEqual(t.logical_indexes[k].name, li.name))
                return Refuse("index name " + li.name + " used twice");
        }
    }
    return Status::OK();
}

Status PrepareNewColumn(const schema::TableDefinition& table, schema::ColumnDef& c) {
    if (c.name.empty()) return Refuse("a column without a name");
    if (table.FindColumn(c.name) != nullptr)
        return Status::Error(ErrorNumber::kFieldExists, "column " + c.name);
    // The high-water mark is tested as well as the live count because ids of dropped columns are
    // not given out again: 250 live columns with 255 ids used leave no id free.
    if (table.max_column_count >= 255 || table.columns.size() >= 255) return Refuse("more than 255 columns");
    if (c.is_auto_number()) return Refuse("an AutoNumber column cannot be added to a table");
    // Lay the column out as the last of a one-column table, then move it behind the existing ones.
    schema::TableDefinition alone;
    // PrepareNewTable refuses an empty table name, so the one-column table borrows the real one.
    alone.name = table.name;
    alone.columns = {c};
    JET_RETURN_IF_ERROR(PrepareNewTable(alone));
    // Copied back only after success, so a refused column is left as the caller gave it.
    c = alone.columns[0];
    c.column_id = table.max_column_count;
    if (c.is_fixed()) {
        // The end is the maximum over the fixed columns, so it does not depend on their order: a
        // Long at 0 and a Double at 4 end at 4 and 12, and the new column goes to 12. Booleans are
        // skipped, or a table holding only Booleans would start its first real field at 1.
        uint16_t end = 0;
        for (const schema::ColumnDef& other : table.columns) {
            if (other.is_fixed() && other.type != ColumnType::kBoolean) {
                end = std::max<uint16_t>(end, static_cast<uint16_t>(other.fixed_offset + other.length));
            }
        }
        c.fixed_offset = c.type == ColumnType::kBoolean ? 0 : end;
    } else {
        c.variable_index = table.variable_column_count;
    }
    return Status::OK();
}

Status WriteNewTable(storage::PageAllocator& allocator, schema::TableDefinition& t, uint32_t* holder_page) {
    storage::WriteBatch& batch = allocator.batch();
    storage::PageBytes* bytes = nullptr;
    // The page number is needed first, as the owner of the index roots and the start of the maps,
    // although the page's content is written last.
    if (t.tdef_page == 0) {
        JET_ASSIGN_OR_RETURN(t.tdef_page, allocator.Allocate(&bytes));
    }
    t.tdef_pages = {t.tdef_page};

    // Every map of the table is one 69-byte inline record; the table's own pages come after its
    // definition, so its maps start at the definition's page (rounded down to a multiple of 8).
    auto add_map = [&](uint32_t start, std::vector<uint32_t> pages, schema::RowPointer* out) -> Status {
        std::vector<uint8_t> record =
            storage::EncodeInlineMap(start - start % 8, pages, storage::usage_map::kTableMapBitmapBytes);
        storage::PageBytes* holder = nullptr;
        // Holder page 0 means there is none yet. When a record does not fit, a new holder replaces
        // the old number and later maps follow it there, so one table's maps may lie on two pages.
        if (*holder_page != 0) {
            JET_ASSIGN_OR_RETURN(holder, batch.Modify(*holder_page));
            if (!storage::RowFits(*holder, record.size())) holder = nullptr;
        }
        if (holder == nullptr) {
            JET_ASSIGN_OR_RETURN(*holder_page, allocator.Allocate(&holder));
            // Owner 0 instead of the definition page keeps the holder from passing the owner check
            // in TableWriter::PageWithRoom, which would otherwise put rows among the maps.
            storage::InitDataPage(*holder, 0);
        }
        uint16_t row = storage::AddRow(*holder, record);
        *out = schema::RowPointer{*holder_page, static_cast<uint8_t>(row)};
        return Status::OK();
    };
    // Both maps start empty because no data page is made here; PageWithRoom allocates the first
    // one when a row needs it.
    JET_RETURN_IF_ERROR(add_map(t.tdef_page, {}, &t.owned_pages_map));
    JET_RETURN_IF_ERROR(add_map(t.tdef_page, {}, &t.free_space_map));
    for (schema::RealIndexDef& ri : t.real_indexes) {
        storage::PageBytes* root = nullptr;
        JET_ASSIGN_OR_RETURN(ri.root_page, allocator.Allocate(&root));
        index::IndexPage empty;
        empty.number = ri.root_page;
        empty.leaf = true;
        empty.owner = t.tdef_page;
        *root = index::EncodeIndexPage(empty);
        // An index map lists its root from the start, since that page already exists.
        JET_RETURN_IF_ERROR(add_map(ri.root_page, {ri.root_page}, &ri.usage_map));
    }
    for (schema::ColumnDef& c : t.columns) {
        if (!c.is_long_value()) continue;
        JET_RETURN_IF_ERROR(add_map(t.tdef_page, {}, &c.lval_owned_map));
        JET_RETURN_IF_ERROR(add_map(t.tdef_page, {}, &c.lval_free_map));
    }
    // Has to follow the loops above: the roots and map pointers they fill in are part of the
    // definition being encoded.
    std::vector<uint8_t> buffer = schema::EncodeTableDefinition(t);
    JET_RETURN_IF_ERROR(schema::WriteTableDefinitionPages(allocator, t.tdef_pages, buffer));
    t.raw = std::move(buffer);
    return Status::OK();
}

}  // namespace jet::engine
