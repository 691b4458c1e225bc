// jet/rows/row_writer_rules.h
// The rules a column imposes on the values a row may hold, with the platform's numbers, checked
// before anything of a row is written: a Text value longer than the column or a Binary value longer
// than its size (3163), Null in a column whose Required property is true (3314), a zero-length
// Text or Memo where AllowZeroLength is false (3315). A column without the property imposes nothing.
#pragma once

#include <vector>

#include "jet/result.h"
#include "jet/schema/table_definition.h"
#include "jet/value.h"

namespace jet::rows {

// Checks one value against its column. The detail names the column.
Status CheckColumnRules(const schema::ColumnDef& column, const Value& value);
// Checks every column of a row (values in table column order; missing ones count as Null).
Status CheckRowRules(const schema::TableDefinition& table, const std::vector<Value>& values);

}  // namespace jet::rows
