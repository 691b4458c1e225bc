// jet/index/key_encoder.h
// Index keys: the bytes Jet stores for a row's values in an index, so that unsigned byte order is
// the index order. Each column contributes a flag byte (value / Null, per direction) and its
// value bytes; a key is the concatenation over the index's columns. Numbers are big-endian with
// the sign bit turned; text uses the codes of its column's sort order (text_sort_codes.h), which
// fold case and accents into the primary weight and keep the accents in a trailing section.
//
// Encoding fails, before anything is written, when a value cannot be represented exactly as Jet
// would: a character without a code in the column's sort order (outside the Basic Multilingual
// Plane, or not measured in an order other than General), an expansion such as "æ" before a text's
// first accent whose count there is not known, a sort order the engine has no codes for, a column
// type that has no key form. A wrong key would make Jet miss the row, so there is no fallback.
#pragma once

#include <cstdint>
#include <vector>

#include "jet/result.h"
#include "jet/schema/table_definition.h"
#include "jet/value.h"

namespace jet::index {

using Key = std::vector<uint8_t>;

// The key of `values` (one Value per column, in TableDefinition::columns order) in `index`.
// kNotSupported with a description naming the column and the character for text that cannot be
// encoded or an unsupported column; kInvalidOperation when values has too few entries.
Result<Key> EncodeKey(const schema::TableDefinition& table, const schema::RealIndexDef& index,
                      const std::vector<Value>& values);

// Appends the key bytes of one column's value (flag byte included) to `out`. A value whose kind
// does not match the column type is kInvalidOperation; see EncodeKey for the other failures.
Status AppendColumnKey(const schema::ColumnDef& column, bool ascending, const Value& value, Key& out);

// True when every column of the index is Null in `values` (such rows may be left out of an index
// that ignores Nulls and never violate uniqueness).
bool AllKeyColumnsNull(const schema::TableDefinition& table, const schema::RealIndexDef& index,
                       const std::vector<Value>& values);
// True when any column of the index is Null in `values`.
bool AnyKeyColumnNull(const schema::TableDefinition& table, const schema::RealIndexDef& index,
                      const std::vector<Value>& values);

// Position in TableDefinition::columns of the column with that id, or -1.
int ColumnPosition(const schema::TableDefinition& table, uint16_t column_id);

}  // namespace jet::index
