// app/ovs_jet/json_text.h
// The pieces of JSON the tool writes: quoted strings and the canonical text of each value kind
// (the dump format: MONEY and NUMERIC as decimal strings, dates "yyyy-MM-ddTHH:mm:ss[.SSS]",
// binary as lowercase hex, GUIDs in braces, non-finite numbers as strings).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jet/schema/table_definition.h"
#include "jet/value.h"

namespace ovs_jet {

// `text` (UTF-8) as a JSON string literal, quotes included.
std::string JsonString(const std::string& text);
// The value as a JSON value in the canonical dump form.
std::string JsonValue(const jet::Value& value);
// The same, appended to `out` (the export's hot path: no temporaries for text and integers).
void AppendJsonValue(const jet::Value& value, std::string* out);
void AppendJsonString(const std::string& text, std::string* out);
// An integer in decimal, appended (shared by the JSON and CSV forms).
void AppendInteger(int64_t value, std::string* out);
// The dump's type name for a column type ("LONG", "TEXT", ...).
std::string TypeName(jet::ColumnType type);

// Text forms shared with the schema listing.
std::string CurrencyText(int64_t ten_thousandths);
std::string DecimalText(const jet::Decimal& d);
// The shortest decimal text that reads back as the same number: `digits` is 9 for a Single, 17 for
// a Double. Non-finite numbers are "NaN", "Infinity" and "-Infinity" (unquoted here).
std::string RealText(double v, int digits);
// "" for days no calendar date can show (non-finite or far beyond year 9999).
std::string DateTimeText(double ole_days);
std::string GuidText(const std::vector<uint8_t>& bytes);

}  // namespace ovs_jet
