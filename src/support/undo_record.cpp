#include "support/undo_record.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/text/case.h"

namespace support {

namespace {

constexpr const char* kFirstLine = "ovs-convert undo 1";

std::string Escaped(const std::string& s) {
    std::string out;
    for (char ch : s) {
        if (ch == '\\') {
            out += "\\\\";
        } else if (ch == '\t') {
            out += "\\t";
        } else if (ch == '\n') {
            out += "\\n";
        } else if (ch == '\r') {
            out += "\\r";
        } else {
            out += ch;
        }
    }
    return out;
}

bool Unescaped(const std::string& s, std::string& out) {
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        if (++i >= s.size()) return false;
        switch (s[i]) {
            case '\\':
                out += '\\';
                break;
            case 't':
                out += '\t';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            default:
                return false;
        }
    }
    return true;
}

std::string Line(std::initializer_list<std::string> vFields) {
    std::string s;
    for (const std::string& f : vFields) s += (s.empty() ? "" : "\t") + Escaped(f);
    return s + "\n";
}

std::string Mark(const char* sKind, const FileMark& m) {
    return Line({sKind, std::to_string(m.lSize), m.sHash, m.sRelative});
}

bool ParseMark(const std::vector<std::string>& f, FileMark& m) {
    if (f.size() != 4 || f[1].empty() || f[1].size() > 19 ||
        f[1].find_first_not_of("0123456789") != std::string::npos || f[2].size() != 16 ||
        f[2].find_first_not_of("0123456789abcdef") != std::string::npos || !IsPlainRelativePath(f[3]))
        return false;
    m.lSize = std::stoull(f[1]);
    m.sHash = f[2];
    m.sRelative = f[3];
    return true;
}

// "C:\Neu\Anlage.backup-20261224-081530" or "...-081530-2" beside "C:\Neu\Anlage".
bool IsBackupSibling(const std::string& sBackup, const std::string& sSingle) {
    std::string sFolder = sSingle;
    while (sFolder.size() > 3 && sFolder.back() == '\\') sFolder.pop_back();
    const std::string sPrefix = sFolder + ".backup-";
    if (sBackup.size() <= sPrefix.size() ||
        !platform::text::EqualsCaseBlind(sBackup.substr(0, sPrefix.size()), sPrefix))
        return false;
    const std::string sStamp = sBackup.substr(sPrefix.size());
    return sStamp.size() >= 15 && sStamp.find_first_not_of("0123456789-") == std::string::npos;
}

// An absolute Windows path with a drive ("C:\x") or a share ("\\server\share\x"), without "." or "..".
bool IsPlainFullPath(const std::string& s) {
    std::string sRest;
    if (s.size() >= 3 && std::isalpha(static_cast<unsigned char>(s[0])) && s[1] == ':' && s[2] == '\\') {
        sRest = s.substr(3);
    } else if (s.rfind("\\\\", 0) == 0) {
        sRest = s.substr(2);
    } else {
        return false;
    }
    return IsPlainRelativePath(sRest);
}

}  // namespace

bool IsPlainRelativePath(const std::string& s) {
    if (s.empty() || s.front() == '\\' || s.front() == '/' || s.find(':') != std::string::npos) return false;
    size_t lStart = 0;
    for (;;) {
        const size_t lEnd = s.find_first_of("\\/", lStart);
        const std::string sPart =
            s.substr(lStart, lEnd == std::string::npos ? std::string::npos : lEnd - lStart);
        if (sPart.empty() || sPart == "." || sPart == "..") return false;
        for (char ch : sPart) {
            if (static_cast<unsigned char>(ch) < 0x20) return false;
        }
        if (lEnd == std::string::npos) return true;
        lStart = lEnd + 1;
    }
}

std::string UndoRecordText(const UndoRecord& r) {
    std::string s = std::string(kFirstLine) + "\n";
    s += Line({"single", r.sSinglePath});
    s += Line({"backup", r.sBackupFolder});
    s += Line({"made_folder", r.bMadeFolder ? "1" : "0"});
    for (const std::string& f : r.vMadeFolders) s += Line({"folder", f});
    for (const FileMark& m : r.vWritten) s += Mark("written", m);
    for (const FileMark& m : r.vKept) s += Mark("kept", m);
    s += Line({"key", r.sKey});
    s += Line({"key_existed", r.bKeyExisted ? "1" : "0"});
    for (const RegistryChange& c : r.vValues)
        s += Line({"value", c.sName, c.sOld ? "1" : "0", c.sOld.value_or(""), c.sNew});
    if (!r.sRegistryBefore.empty()) s += Line({"registry_before", r.sRegistryBefore});
    return s;
}

bool ParseUndoRecord(const std::string& sText, const std::string& sProjectsKey, UndoRecord& objRecord,
                     std::string& sProblem) {
    UndoRecord r;
    std::istringstream in(sText);
    std::string sLine;
    if (!std::getline(in, sLine) || sLine != kFirstLine) {
        sProblem = "not an undo record of ovs-convert";
        return false;
    }
    size_t lLine = 1;
    bool bSawSingle = false, bSawKey = false;
    while (std::getline(in, sLine)) {
        ++lLine;
        std::vector<std::string> f;
        size_t lStart = 0;
        for (;;) {
            const size_t lTab = sLine.find('\t', lStart);
            std::string sField;
            if (!Unescaped(
                    sLine.substr(lStart, lTab == std::string::npos ? std::string::npos : lTab - lStart),
                    sField)) {
                sProblem = "line " + std::to_string(lLine) + ": a broken escape";
                return false;
            }
            f.push_back(sField);
            if (lTab == std::string::npos) break;
            lStart = lTab + 1;
        }
        const std::string& k = f[0];
        bool bOk = true;
        if (k == "single" && f.size() == 2 && IsPlainFullPath(f[1])) {
            r.sSinglePath = f[1];
            bSawSingle = true;
        } else if (k == "backup" && f.size() == 2) {
            r.sBackupFolder = f[1];
        } else if (k == "made_folder" && f.size() == 2 && (f[1] == "0" || f[1] == "1")) {
            r.bMadeFolder = f[1] == "1";
        } else if (k == "folder" && f.size() == 2 && IsPlainRelativePath(f[1])) {
            r.vMadeFolders.push_back(f[1]);
        } else if (k == "written" || k == "kept") {
            FileMark m;
            bOk = ParseMark(f, m);
            (k == "written" ? r.vWritten : r.vKept).push_back(m);
        } else if (k == "key" && f.size() == 2) {
            r.sKey = f[1];
            bSawKey = true;
        } else if (k == "key_existed" && f.size() == 2 && (f[1] == "0" || f[1] == "1")) {
            r.bKeyExisted = f[1] == "1";
        } else if (k == "value" && f.size() == 5 && (f[2] == "0" || f[2] == "1") && !f[1].empty()) {
            RegistryChange c;
            c.sName = f[1];
            if (f[2] == "1") c.sOld = f[3];
            c.sNew = f[4];
            r.vValues.push_back(c);
        } else if (k == "registry_before" && f.size() == 2 && IsPlainRelativePath(f[1])) {
            r.sRegistryBefore = f[1];
        } else {
            bOk = false;
        }
        if (!bOk) {
            sProblem = "line " + std::to_string(lLine) + " cannot be read: " + k;
            return false;
        }
    }
    if (!bSawSingle || !bSawKey) {
        sProblem = "the record names no single directory or no registration";
        return false;
    }
    // What the record may touch: the single directory, its backup sibling and a project's key.
    if (!r.sBackupFolder.empty() && !IsBackupSibling(r.sBackupFolder, r.sSinglePath)) {
        sProblem = "the backup folder " + r.sBackupFolder + " is not the backup folder of " + r.sSinglePath;
        return false;
    }
    if ((!r.vKept.empty() || !r.sRegistryBefore.empty()) && r.sBackupFolder.empty()) {
        sProblem = "the record keeps files but names no backup folder";
        return false;
    }
    const std::string sPrefix = sProjectsKey + "\\";
    const std::string sName = r.sKey.size() > sPrefix.size() ? r.sKey.substr(sPrefix.size()) : "";
    if (!platform::text::EqualsCaseBlind(r.sKey.substr(0, std::min(r.sKey.size(), sPrefix.size())),
                                         sPrefix) ||
        !IsPlainRelativePath(sName) || sName.find_first_of("\\/") != std::string::npos) {
        sProblem = "the key " + r.sKey + " is not a project's registration";
        return false;
    }
    objRecord = std::move(r);
    return true;
}

void BytesHash::Add(std::string_view sBytes) {
    uint64_t h = lHash_;
    for (const char ch : sBytes) {
        h ^= static_cast<unsigned char>(ch);
        h *= 1099511628211ull;
    }
    lHash_ = h;
    lSize_ += sBytes.size();
}

std::string BytesHash::Hex() const {
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(lHash_));
    return hex;
}

bool FileHash(const std::string& sHostPath, uint64_t& lSize, std::string& sHash) {
    std::ifstream in(std::filesystem::path(std::u8string(sHostPath.begin(), sHostPath.end())),
                     std::ios::binary);
    if (!in) return false;
    BytesHash objHash;
    std::vector<char> vBuffer(1 << 20);
    while (in.read(vBuffer.data(), static_cast<std::streamsize>(vBuffer.size())) || in.gcount() > 0) {
        objHash.Add(std::string_view(vBuffer.data(), static_cast<size_t>(in.gcount())));
        if (in.eof()) break;
    }
    if (in.bad()) return false;
    lSize = objHash.Size();
    sHash = objHash.Hex();
    return true;
}

}  // namespace support
