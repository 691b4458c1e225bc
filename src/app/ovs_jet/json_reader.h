// app/ovs_jet/json_reader.h
// Reads the JSON the write commands take (a canonical dump, an array of rows): a small strict
// parser into a tree, with object members in file order. Errors name the byte offset.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ovs_jet {

struct JsonNode {
    enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };
    // Defined where JsonNode is complete: `members` holds pairs of JsonNode, which clang's standard
    // library checks for completeness when the constructor is made inline.
    JsonNode();
    Kind kind = Kind::kNull;
    bool boolean = false;
    std::string text;             // the number as written, or the string's UTF-8 value
    std::vector<JsonNode> items;  // arrays
    std::vector<std::pair<std::string, JsonNode>> members;  // objects, in file order

    bool is_null() const { return kind == Kind::kNull; }
    // The member of that name, or nullptr (objects only).
    const JsonNode* Find(const std::string& name) const;
};

// Parses a whole document; false with `error` set when it is not valid JSON.
bool ParseJson(const std::string& text, JsonNode* out, std::string* error);
// Reads and parses a file.
bool ReadJsonFile(const std::string& path, JsonNode* out, std::string* error);

}  // namespace ovs_jet
