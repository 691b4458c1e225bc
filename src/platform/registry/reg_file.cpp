#include "platform/registry/reg_file.h"

#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

#include "jet/unicode.h"
#include "platform/error.h"
#include "platform/fs/file_system.h"
#include "platform/text/case.h"
#include "platform/text/lines.h"

namespace platform::registry {

namespace {

constexpr const char* kHeader = "Windows Registry Editor Version 5.00";
constexpr const char* kHeader4 = "REGEDIT4";

class ParseError {
 public:
    ParseError(size_t line, std::string what) : line(line), what(std::move(what)) {}
    size_t line;
    std::string what;
};

// The text of UTF-16LE `bytes` from offset `from` on (past a byte order mark), in whole code units:
// an odd last byte (data some programs store with a string value) is no part of the text.
std::string Utf16LeToUtf8(const std::string& bytes, size_t from) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t size = (bytes.size() - from) & ~size_t{1};
    return jet::unicode::Utf16LeToUtf8(std::span<const uint8_t>(data + from, size));
}

std::string Utf8ToUtf16Le(const std::string& utf8) {
    const std::vector<uint8_t> units = jet::unicode::Utf8ToUtf16Le(utf8);
    return std::string(units.begin(), units.end());
}

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

bool StartsWithCaseBlind(const std::string& s, const std::string& prefix) {
    return s.size() >= prefix.size() && text::EqualsCaseBlind(s.substr(0, prefix.size()), prefix);
}

// A quoted string starting at s[pos] == '"'; pos ends after the closing quote.
std::string ReadQuoted(const std::string& s, size_t& pos, size_t line) {
    std::string out;
    for (size_t i = pos + 1; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            pos = i + 1;
            return out;
        }
        if (c == '\\') {
            if (i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"')) {
                out += s[++i];
                continue;
            }
            throw ParseError(line,
                             "a backslash in a quoted text must be doubled (\\\\) or stand before a quote");
        }
        out += c;
    }
    throw ParseError(line, "a quoted text is not closed");
}

std::string Quote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The bytes of "hex:..." / "hex(N):..."; `kind` gets N (3 for plain hex).
std::string HexBytes(const std::string& raw, int& kind, size_t line) {
    size_t colon = raw.find(':');
    std::string type = raw.substr(0, colon);
    kind = 3;
    if (type.size() > 3) {
        if (type.size() < 6 || type[3] != '(' || type.back() != ')')
            throw ParseError(line, "unknown value type '" + type + "'");
        std::string n = type.substr(4, type.size() - 5);
        if (n.empty() || n.size() > 8 || n.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
            throw ParseError(line, "unknown value type '" + type + "'");
        }
        kind = static_cast<int>(std::stoul(n, nullptr, 16));
    }
    std::string bytes;
    std::string list = raw.substr(colon + 1);
    size_t start = 0;
    while (start < list.size()) {
        size_t comma = list.find(',', start);
        std::string item =
            Trim(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (item.empty() && comma == std::string::npos) break;  // a trailing comma
        if (item.empty() || item.size() > 2 ||
            item.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
            throw ParseError(line, "'" + item + "' is not a byte in hexadecimal");
        }
        bytes += static_cast<char>(std::stoul(item, nullptr, 16));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return bytes;
}

// Checks a value's text after "=" and returns it in the form kept (continuations already joined).
void CheckRaw(const std::string& raw, size_t line) {
    if (raw == "-") return;
    if (!raw.empty() && raw[0] == '"') {
        size_t pos = 0;
        ReadQuoted(raw, pos, line);
        if (!Trim(raw.substr(pos)).empty()) throw ParseError(line, "text after the closing quote");
        return;
    }
    if (StartsWithCaseBlind(raw, "dword:")) {
        std::string digits = raw.substr(6);
        if (digits.empty() || digits.size() > 8 ||
            digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
            throw ParseError(line, "a dword needs one to eight hexadecimal digits");
        }
        return;
    }
    if (StartsWithCaseBlind(raw, "hex") && raw.find(':') != std::string::npos) {
        int kind = 0;
        HexBytes(raw, kind, line);
        return;
    }
    throw ParseError(line, "a value must be a quoted text, dword:, hex: or -");
}

std::string DecodeRaw(const std::string& raw) {
    if (!raw.empty() && raw[0] == '"') {
        size_t pos = 0;
        return ReadQuoted(raw, pos, 0);
    }
    if (StartsWithCaseBlind(raw, "dword:")) {
        auto v = static_cast<uint32_t>(std::stoul(raw.substr(6), nullptr, 16));
        return std::to_string(static_cast<int32_t>(v));
    }
    int kind = 0;
    std::string bytes = HexBytes(raw, kind, 0);
    if (kind == 1 || kind == 2) {
        std::string text = Utf16LeToUtf8(bytes, 0);
        while (!text.empty() && text.back() == '\0') text.pop_back();
        return text;
    }
    return raw;
}

std::string EncodeString(const std::string& value) {
    bool plain = true;
    for (char c : value) plain = plain && c != '\r' && c != '\n' && c != '\0';
    if (plain) return Quote(value);
    // A line end cannot stand in a quoted text of this syntax; regedit writes such strings as hex(1).
    std::string bytes = Utf8ToUtf16Le(value) + std::string(2, '\0');
    std::string out = "hex(1):";
    char buffer[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buffer, sizeof buffer, "%02x", static_cast<uint8_t>(bytes[i]));
        if (i > 0) out += ',';
        out += buffer;
    }
    return out;
}

// The store holds Unicode text; bytes that are not UTF-8 are taken as the ANSI code page, as the
// platform converts an ANSI program's strings.
std::string Unicode(const std::string& s) { return text::IsValidUtf8(s) ? s : fs::Cp1252ToUtf8(s); }

std::string FoldedKey(const std::string& key) { return text::FoldCase(RegFile::NormalKey(key)); }

bool IsHive(const std::string& key) {
    std::string hive = key.substr(0, key.find('\\'));
    for (const char* h : {"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER", "HKEY_CLASSES_ROOT", "HKEY_USERS",
                          "HKEY_CURRENT_CONFIG"}) {
        if (text::EqualsCaseBlind(hive, h)) return true;
    }
    return false;
}

}  // namespace

std::string RegFile::NormalKey(const std::string& key) {
    // Blanks and backslashes at the ends go together, however they alternate ("a\b \"): the key
    // line written for a key must read back as that same key.
    auto edge = [](char c) { return c == ' ' || c == '\t' || c == '\\'; };
    size_t begin = 0;
    size_t end = key.size();
    while (begin < end && edge(key[begin])) ++begin;
    while (end > begin && edge(key[end - 1])) --end;
    std::string out;
    for (size_t i = begin; i < end; ++i) {
        if (key[i] == '\\' && out.back() == '\\') continue;  // the first character is no backslash
        out += key[i];
    }
    return out;
}

RegFile RegFile::Parse(const std::string& bytes, const std::string& file_name) {
    RegFile file;
    std::string content;
    if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF &&
        static_cast<uint8_t>(bytes[1]) == 0xFE) {
        file.utf16_ = true;
        content = Utf16LeToUtf8(bytes, 2);
    } else if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        content = bytes.substr(3);
    } else {
        content = bytes;
    }
    std::vector<std::string> lines = text::SplitLines(content);
    // Line by line, so that one line in the ANSI code page (a REGEDIT4 file, a hand edit) cannot
    // change how the UTF-8 lines around it read.
    for (std::string& line : lines) {
        if (!text::IsValidUtf8(line)) line = fs::Cp1252ToUtf8(line);
    }

    try {
        bool header = false;
        Key* key = nullptr;
        bool skipping = false;  // inside a [-deleted] key: its values go with it
        for (size_t n = 0; n < lines.size(); ++n) {
            size_t line_number = n + 1;
            std::string line = Trim(lines[n]);
            if (line.empty() || line[0] == ';') continue;
            if (!header) {
                if (line != kHeader && line != kHeader4) {
                    throw ParseError(line_number,
                                     std::string("the first line must read \"") + kHeader + "\"");
                }
                header = true;
                continue;
            }
            if (line[0] == '[') {
                size_t close = line.rfind(']');
                if (close == std::string::npos || !Trim(line.substr(close + 1)).empty()) {
                    throw ParseError(line_number, "a key line must end with ]");
                }
                bool remove = line.size() > 1 && line[1] == '-';
                std::string path = NormalKey(line.substr(remove ? 2 : 1, close - (remove ? 2 : 1)));
                if (!IsHive(path))
                    throw ParseError(line_number, "a key must begin with a hive such as HKEY_LOCAL_MACHINE");
                if (remove) {
                    file.RemoveKey(path);
                    key = nullptr;
                    skipping = true;
                } else {
                    key = &file.AddKey(path);
                    skipping = false;
                }
                continue;
            }
            if (line[0] != '"' && line[0] != '@')
                throw ParseError(line_number, "a line must be a [key] or a \"name\"=value");
            if (key == nullptr && !skipping) throw ParseError(line_number, "a value before the first [key]");
            std::string name;
            size_t pos = 1;
            if (line[0] == '"') {
                pos = 0;
                name = ReadQuoted(line, pos, line_number);
            }
            std::string rest = Trim(line.substr(pos));
            if (rest.empty() || rest[0] != '=')
                throw ParseError(line_number, "an = must follow the value name");
            std::string raw = Trim(rest.substr(1));
            if (StartsWithCaseBlind(raw, "hex")) {
                while (!raw.empty() && raw.back() == '\\') {
                    raw.pop_back();
                    std::string next = ++n < lines.size() ? Trim(lines[n]) : std::string();
                    if (next.empty())
                        throw ParseError(line_number, "a continued hex list ends without its next line");
                    raw += next;
                }
            }
            CheckRaw(raw, line_number);
            if (skipping) continue;
            if (raw == "-")
                key->Erase(name);
            else
                key->Put(name, raw);
        }
    } catch (const ParseError& e) {
        throw Error(ErrorNumber::kRegistryCorrupt, "The settings store " + file_name +
                                                       " is damaged at line " + std::to_string(e.line) +
                                                       ": " + e.what + ". It is left as it is.");
    }
    return file;
}

std::string RegFile::Serialize() const {
    std::string text = std::string(kHeader) + "\r\n";
    for (const Key& key : keys_) {
        text += "\r\n[" + key.path + "]\r\n";
        for (const Value& v : key.values)
            text += (v.name.empty() ? std::string("@") : Quote(v.name)) + "=" + v.raw + "\r\n";
    }
    if (!utf16_) return text;
    return std::string("\xFF\xFE", 2) + Utf8ToUtf16Le(text);
}

std::optional<std::string> RegFile::Get(const std::string& key, const std::string& name) const {
    const Key* k = FindKey(Unicode(key));
    const Value* v = k == nullptr ? nullptr : k->Find(Unicode(name));
    if (v == nullptr) return std::nullopt;
    return DecodeRaw(v->raw);
}

void RegFile::Set(const std::string& key, const std::string& name, const std::string& value) {
    // A key line and a name stand on one line of the file, and a key line must name a hive: a key
    // or name that breaks either would be written into a store that no longer reads.
    auto breaks_line = [](const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; };
    if (breaks_line(key) || breaks_line(name))
        throw Error::InvalidArgument("a registry key or value name cannot hold a line end");
    if (!IsHive(NormalKey(key))) throw Error::InvalidArgument("the registry key " + key + " names no hive");
    auto unicode = Unicode;
    Key* k = FindKey(unicode(key));
    if (k == nullptr) k = &AddKey(unicode(key));
    k->Put(unicode(name), EncodeString(unicode(value)));
}

bool RegFile::HasKey(const std::string& key) const { return FindKey(Unicode(key)) != nullptr; }

void RegFile::Erase(const std::string& key, const std::string& name) {
    if (Key* k = FindKey(Unicode(key))) k->Erase(Unicode(name));
}

void RegFile::Remove(const std::string& key) { RemoveKey(Unicode(key)); }

std::string RegFile::RestoreText(
    const std::string& key, const std::vector<std::pair<std::string, std::optional<std::string>>>& values,
    bool key_absent) {
    std::string text = std::string(kHeader) + "\r\n\r\n";
    if (key_absent) return text + "[-" + NormalKey(key) + "]\r\n";
    text += "[" + NormalKey(key) + "]\r\n";
    for (const auto& [name, value] : values) {
        text += (name.empty() ? std::string("@") : Quote(name)) + "=";
        text += value ? EncodeString(Unicode(*value)) : std::string("-");
        text += "\r\n";
    }
    return text;
}

RegFile::Value* RegFile::Key::Find(const std::string& name) {
    auto it = names.find(text::FoldCase(name));
    return it == names.end() ? nullptr : &values[it->second];
}

const RegFile::Value* RegFile::Key::Find(const std::string& name) const {
    auto it = names.find(text::FoldCase(name));
    return it == names.end() ? nullptr : &values[it->second];
}

void RegFile::Key::Put(const std::string& name, const std::string& raw) {
    if (Value* v = Find(name)) {
        v->raw = raw;
        return;
    }
    names[text::FoldCase(name)] = values.size();
    values.push_back({name, raw});
}

void RegFile::Key::Erase(const std::string& name) {
    auto it = names.find(text::FoldCase(name));
    if (it == names.end()) return;
    values.erase(values.begin() + static_cast<std::ptrdiff_t>(it->second));
    names.clear();
    for (size_t i = 0; i < values.size(); ++i) names[text::FoldCase(values[i].name)] = i;
}

RegFile::Key* RegFile::FindKey(const std::string& key) {
    auto it = index_.find(FoldedKey(key));
    return it == index_.end() ? nullptr : &keys_[it->second];
}

const RegFile::Key* RegFile::FindKey(const std::string& key) const {
    auto it = index_.find(FoldedKey(key));
    return it == index_.end() ? nullptr : &keys_[it->second];
}

RegFile::Key& RegFile::AddKey(const std::string& key) {
    if (Key* k = FindKey(key)) return *k;
    index_[FoldedKey(key)] = keys_.size();
    keys_.push_back({NormalKey(key), {}, {}});
    return keys_.back();
}

void RegFile::RemoveKey(const std::string& key) {
    // The key and every key below it, as regedit deletes them.
    std::string folded = FoldedKey(key);
    std::vector<Key> kept;
    for (Key& k : keys_) {
        std::string f = text::FoldCase(k.path);
        bool below = f == folded || (f.size() > folded.size() && f.compare(0, folded.size(), folded) == 0 &&
                                     f[folded.size()] == '\\');
        if (!below) kept.push_back(std::move(k));
    }
    keys_ = std::move(kept);
    index_.clear();
    for (size_t i = 0; i < keys_.size(); ++i) index_[text::FoldCase(keys_[i].path)] = i;
}

}  // namespace platform::registry
