// app/ovs_jet/csv_text.h
// One table as comma-separated values the way spreadsheet users and mdb-export users read them: a
// header line of column names, one line per row ending in "\n", fields separated by commas. Text,
// memo, dates, binary and GUIDs are always in double quotes with a quote inside doubled (so a
// zero-length text, "", differs from Null, which is an empty field); numbers and booleans are bare.
// Dates are "yyyy-MM-dd HH:mm:ss" (".SSS" when the milliseconds are not zero), booleans 1 and 0,
// money and decimals in plain decimal, binary as uppercase hex. Text stays UTF-8 as the file holds it.
#pragma once

#include <string>
#include <vector>

#include "jet/value.h"

namespace ovs_jet {

// The header line for these column names (a name is quoted only when it needs it), "\n" included.
void AppendCsvHeader(const std::vector<std::string>& names, std::string* out);
// One row's line, "\n" included.
void AppendCsvRow(const std::vector<jet::Value>& row, std::string* out);
// One field without separator.
void AppendCsvValue(const jet::Value& value, std::string* out);

}  // namespace ovs_jet
