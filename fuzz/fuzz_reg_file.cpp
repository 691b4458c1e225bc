// libFuzzer target over the settings store text. The input is a store file, optionally followed by
// an edit: FILE [0x1E KEY 0x1E NAME 0x1E VALUE]. A file that does not parse must raise error 1015
// naming a line; a file that parses is written back, and the text written must parse again to the
// same store (the same text once more), in the encoding it was read in. The edit, a Set of a string
// value below HKEY_LOCAL_MACHINE, must read back as given, before and after a round trip, or be
// refused with error 5 leaving the store as it was.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/error.h"
#include "platform/fs/file_system.h"
#include "platform/registry/reg_file.h"
#include "platform/text/case.h"

namespace {

std::optional<platform::registry::RegFile> ParseOrRefuse(const std::string& bytes) {
    try {
        return platform::registry::RegFile::Parse(bytes, "fuzz.reg");
    } catch (const platform::Error& e) {
        Require(e.number() == 1015);
        Require(e.description().find("fuzz.reg is damaged at line ") != std::string::npos);
        return std::nullopt;
    }
}

bool IsUtf16(const std::string& bytes) {
    return bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> parts = fuzz::SplitParts(data, size);
    auto first = ParseOrRefuse(parts[0]);
    if (!first) return 0;

    const std::string written = first->Serialize();
    Require(IsUtf16(written) == IsUtf16(parts[0]));
    auto second = ParseOrRefuse(written);
    Require(second.has_value());
    Require(second->Serialize() == written);

    if (parts.size() < 4) return 0;
    const std::string key = "HKEY_LOCAL_MACHINE\\Software\\" + parts[1];
    const std::string& name = parts[2];
    const std::string& value = parts[3];
    // The store keeps Unicode: bytes that are not UTF-8 are read as the ANSI code page.
    // Zeros at the end end a string value, as they do on the platform, and are not read back.
    std::string expected = platform::text::IsValidUtf8(value) ? value : platform::fs::Cp1252ToUtf8(value);
    while (!expected.empty() && expected.back() == '\0') expected.pop_back();
    const std::string before = first->Serialize();
    try {
        first->Set(key, name, value);
    } catch (const platform::Error& e) {
        // Refused (a line end in the key or name): the store is as it was.
        Require(e.number() == 5);
        Require(first->Serialize() == before);
        return 0;
    }
    Require(first->Get(key, name) == expected);
    auto reread = ParseOrRefuse(first->Serialize());
    Require(reread.has_value());
    Require(reread->Get(key, name) == expected);
    Require(reread->Serialize() == first->Serialize());
    return 0;
}
