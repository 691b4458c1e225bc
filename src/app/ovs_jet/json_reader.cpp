#include "app/ovs_jet/json_reader.h"

#include <fstream>
#include <sstream>

#include "app/common/utf8_path.h"
#include "jet/unicode.h"

namespace ovs_jet {

namespace {

class Parser {
 public:
    explicit Parser(const std::string& s) : s_(s) {}

    bool Document(JsonNode* out, std::string* error) {
        bool ok = Value(out, 0) && (Space(), pos_ == s_.size());
        if (!ok) *error = (error_.empty() ? "unexpected text" : error_) + " at byte " + std::to_string(pos_);
        return ok;
    }

 private:
    static constexpr int kMaxDepth = 200;

    void Space() {
        while (pos_ < s_.size() &&
               (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
            ++pos_;
    }
    bool Fail(const char* why) {
        if (error_.empty()) error_ = why;
        return false;
    }
    bool Literal(const char* word) {
        size_t n = std::char_traits<char>::length(word);
        if (s_.compare(pos_, n, word) != 0) return Fail("unknown literal");
        pos_ += n;
        return true;
    }
    bool Hex4(uint32_t* v) {
        if (pos_ + 4 > s_.size()) return Fail("short \\u escape");
        *v = 0;
        for (int i = 0; i < 4; ++i) {
            char c = s_[pos_++];
            *v <<= 4;
            if (c >= '0' && c <= '9')
                *v |= static_cast<uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                *v |= static_cast<uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                *v |= static_cast<uint32_t>(c - 'A' + 10);
            else
                return Fail("bad \\u escape");
        }
        return true;
    }
    bool String(std::string* out) {
        ++pos_;  // opening quote
        while (pos_ < s_.size()) {
            char c = s_[pos_++];
            if (c == '"') return true;
            if (static_cast<unsigned char>(c) < 0x20) return Fail("control character in a string");
            if (static_cast<unsigned char>(c) >= 0x80) {
                // JSON text is UTF-8; a byte that starts no valid sequence would reach the database
                // as text the engine cannot store as it was given.
                const size_t start = pos_ - 1;
                size_t end = start;
                if (jet::unicode::NextUtf8(s_, &end) == jet::unicode::kIllFormed) {
                    pos_ = start;
                    return Fail("invalid UTF-8 in a string");
                }
                out->append(s_, start, end - start);
                pos_ = end;
                continue;
            }
            if (c != '\\') {
                out->push_back(c);
                continue;
            }
            if (pos_ >= s_.size()) break;
            char e = s_[pos_++];
            switch (e) {
                case '"':
                    out->push_back('"');
                    break;
                case '\\':
                    out->push_back('\\');
                    break;
                case '/':
                    out->push_back('/');
                    break;
                case 'b':
                    out->push_back('\b');
                    break;
                case 'f':
                    out->push_back('\f');
                    break;
                case 'n':
                    out->push_back('\n');
                    break;
                case 'r':
                    out->push_back('\r');
                    break;
                case 't':
                    out->push_back('\t');
                    break;
                case 'u': {
                    uint32_t cp;
                    if (!Hex4(&cp)) return false;
                    if (cp >= 0xD800 && cp < 0xDC00 && s_.compare(pos_, 2, "\\u") == 0) {
                        pos_ += 2;
                        uint32_t low;
                        if (!Hex4(&low)) return false;
                        if (low < 0xDC00 || low >= 0xE000) return Fail("unpaired surrogate");
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else if (cp >= 0xD800 && cp < 0xE000) {
                        return Fail("unpaired surrogate");
                    }
                    jet::unicode::AppendUtf8(cp, out);
                    break;
                }
                default:
                    return Fail("unknown escape");
            }
        }
        return Fail("unterminated string");
    }
    bool Number(std::string* out) {
        size_t start = pos_;
        if (s_[pos_] == '-') ++pos_;
        auto digits = [&] {
            size_t from = pos_;
            while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
            return pos_ > from;
        };
        if (!digits()) return Fail("bad number");
        if (pos_ < s_.size() && s_[pos_] == '.') {
            ++pos_;
            if (!digits()) return Fail("bad number");
        }
        if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
            if (!digits()) return Fail("bad number");
        }
        *out = s_.substr(start, pos_ - start);
        return true;
    }
    bool Value(JsonNode* out, int depth) {
        if (depth > kMaxDepth) return Fail("nested too deeply");
        Space();
        if (pos_ >= s_.size()) return Fail("unexpected end");
        char c = s_[pos_];
        if (c == '{') {
            out->kind = JsonNode::Kind::kObject;
            ++pos_;
            Space();
            if (pos_ < s_.size() && s_[pos_] == '}') return ++pos_, true;
            while (true) {
                Space();
                if (pos_ >= s_.size() || s_[pos_] != '"') return Fail("expected a member name");
                std::string name;
                if (!String(&name)) return false;
                Space();
                if (pos_ >= s_.size() || s_[pos_] != ':') return Fail("expected ':'");
                ++pos_;
                JsonNode v;
                if (!Value(&v, depth + 1)) return false;
                out->members.emplace_back(std::move(name), std::move(v));
                Space();
                if (pos_ < s_.size() && s_[pos_] == ',') {
                    ++pos_;
                    continue;
                }
                if (pos_ < s_.size() && s_[pos_] == '}') return ++pos_, true;
                return Fail("expected ',' or '}'");
            }
        }
        if (c == '[') {
            out->kind = JsonNode::Kind::kArray;
            ++pos_;
            Space();
            if (pos_ < s_.size() && s_[pos_] == ']') return ++pos_, true;
            while (true) {
                JsonNode v;
                if (!Value(&v, depth + 1)) return false;
                out->items.push_back(std::move(v));
                Space();
                if (pos_ < s_.size() && s_[pos_] == ',') {
                    ++pos_;
                    continue;
                }
                if (pos_ < s_.size() && s_[pos_] == ']') return ++pos_, true;
                return Fail("expected ',' or ']'");
            }
        }
        if (c == '"') {
            out->kind = JsonNode::Kind::kString;
            return String(&out->text);
        }
        if (c == 't' || c == 'f') {
            out->kind = JsonNode::Kind::kBool;
            out->boolean = c == 't';
            return Literal(c == 't' ? "true" : "false");
        }
        if (c == 'n') {
            out->kind = JsonNode::Kind::kNull;
            return Literal("null");
        }
        out->kind = JsonNode::Kind::kNumber;
        return Number(&out->text);
    }

    const std::string& s_;
    size_t pos_ = 0;
    std::string error_;
};

}  // namespace

JsonNode::JsonNode() = default;

const JsonNode* JsonNode::Find(const std::string& name) const {
    for (const auto& [k, v] : members) {
        if (k == name) return &v;
    }
    return nullptr;
}

bool ParseJson(const std::string& text, JsonNode* out, std::string* error) {
    *out = JsonNode();
    return Parser(text).Document(out, error);
}

bool ReadJsonFile(const std::string& path, JsonNode* out, std::string* error) {
    std::ifstream in(app::Utf8Path(path), std::ios::binary);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (!ParseJson(buffer.str(), out, error)) {
        *error = path + ": " + *error;
        return false;
    }
    return true;
}

}  // namespace ovs_jet
