// platform/registry/reg_file.h
// The settings store as a text in the Windows registry-export syntax, parsed and written back:
//
//   Windows Registry Editor Version 5.00          (or REGEDIT4; blank lines and ";" comments anywhere)
//
//   [HKEY_LOCAL_MACHINE\Software\TEMBRAX GmbH\Orvella\4.0\Projects\Anlage]
//   "Path"="C:\\Projekte\\Anlage"                 a string: \\ and \" are its only escapes
//   @="..."                                       the key's default value (value name "")
//   "LCID"=dword:00000407                         read as the decimal text of the signed number
//   "Text"=hex(1):41,00,0a,00,00,00               UTF-16LE string (written so when it holds a line end)
//   "Bin"=hex:01,02,\                             other data: kept as written, read as that text;
//         03                                      a trailing "\" continues a hex list on the next line
//   "Old"=-   /   [-HKEY_...\Key]                 deletions, applied while reading
//
// Encoding: a file that starts with the UTF-16LE byte order mark (what regedit exports) is read and
// written back as UTF-16LE with the mark; everything else is UTF-8 (an ANSI REGEDIT4 file that is not
// valid UTF-8 is read as Windows-1252, line by line) and is written as UTF-8 without a mark, with CR LF
// line ends. Text given to Set that is not valid UTF-8 is taken as Windows-1252.
// Key paths and value names compare without regard to case, as the Windows registry does. Values
// and keys keep the order of the file; new keys are added at the end, new values at the end of their key.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::registry {

class RegFile {
 public:
    // Parses the whole file. A text that does not follow the syntax raises platform::Error 1015 whose
    // description names `file_name`, the line (counted from 1) and what is wrong there. An empty file
    // is an empty store.
    static RegFile Parse(const std::string& bytes, const std::string& file_name);
    // The file's bytes, in the encoding it was read in.
    std::string Serialize() const;

    // The value as text, nullopt when the key or the value is missing. `key` is "HKEY_...\a\b".
    std::optional<std::string> Get(const std::string& key, const std::string& name) const;
    // Stores a string value, creating the key; Get returns it as given (in UTF-8). A key that names
    // no hive, or a key or name holding a line end, is error 5 and changes nothing.
    void Set(const std::string& key, const std::string& name, const std::string& value);
    // Whether the key is in the store (with or without values).
    bool HasKey(const std::string& key) const;
    // Removes one value; a missing key or value is no error. The key stays, even when empty.
    void Erase(const std::string& key, const std::string& name);
    // Removes the key and every key below it, as "[-key]" does; a missing key is no error.
    void Remove(const std::string& key);
    // A registry-export text (UTF-8, CR LF) that puts one key back as `values` describe it when
    // imported: a value with data is set, one without ("Name"=-) deleted; with `key_absent` the whole
    // key is deleted ("[-key]") instead.
    static std::string RestoreText(
        const std::string& key, const std::vector<std::pair<std::string, std::optional<std::string>>>& values,
        bool key_absent);

    // "HKEY_LOCAL_MACHINE\a\b" for " HKEY_LOCAL_MACHINE\\a\b\": single backslashes, neither
    // backslashes nor blanks at the ends.
    static std::string NormalKey(const std::string& key);

 private:
    struct Value {
        std::string name;  // "" for the default value
        std::string raw;   // the text after "=" as it stands in the file (continuations joined)
    };
    struct Key {
        std::string path;
        std::vector<Value> values;
        std::map<std::string, size_t> names;  // folded name -> position in values
        Value* Find(const std::string& name);
        const Value* Find(const std::string& name) const;
        void Put(const std::string& name, const std::string& raw);
        void Erase(const std::string& name);
    };
    Key* FindKey(const std::string& key);
    const Key* FindKey(const std::string& key) const;
    Key& AddKey(const std::string& key);
    void RemoveKey(const std::string& key);

    std::vector<Key> keys_;
    std::map<std::string, size_t> index_;  // folded path -> position in keys_
    bool utf16_ = false;
};

}  // namespace platform::registry
