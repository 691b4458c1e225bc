// support/undo_record.h
// What a completed run leaves beside its report so that it can be undone later: the single
// directory and the backup folder it used, the files it wrote there (each with its size and hash,
// so that a file changed since the run is seen), the old versions it kept in the backup folder, the
// folders it made, and each value of the registration with its data before and after.
//
// The record is a small text file, "Konvertierungsbericht.undo", one field per line, fields split by
// tabs (tabs, line ends and backslashes inside a field escaped). When it is read back it is outside
// input: ParseUndoRecord refuses a record whose relative paths climb or are absolute, whose backup
// folder is not the single directory's backup sibling, or whose key is not a project's key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace support {

// A file as the run left it.
struct FileMark {
    std::string sRelative;  // below the single directory or the backup folder: "OVFormula\x.frm"
    uint64_t lSize = 0;
    std::string sHash;  // FileHash of its bytes
};

// One value of the registration: its data before the run (none when it had none) and the run's.
struct RegistryChange {
    std::string sName;
    std::optional<std::string> sOld;
    std::string sNew;
};

struct UndoRecord {
    std::string sSinglePath;                // the single directory (Windows path)
    std::string sBackupFolder;              // its backup sibling, "" when the run replaced nothing
    bool bMadeFolder = false;               // the run made the single directory itself
    std::vector<std::string> vMadeFolders;  // folders below it the run made, outermost first
    std::vector<FileMark> vWritten;         // the files the run put into the single directory
    std::vector<FileMark> vKept;            // the old versions in the backup folder
    std::string sKey;                       // the registration's key below HKEY_LOCAL_MACHINE
    bool bKeyExisted = false;
    std::vector<RegistryChange> vValues;
    std::string sRegistryBefore;  // the old key in registry-export syntax, relative to the backup folder
};

// The record's file name beside the report.
inline constexpr const char* kUndoRecordName = "Konvertierungsbericht.undo";
// The report's own file name in the single directory.
inline constexpr const char* kReportName = "Konvertierungsbericht.txt";

std::string UndoRecordText(const UndoRecord& objRecord);
// Reads a record. False with what is wrong in sProblem (nothing is taken from a record refused).
// sProjectsKey: the key every registration lies below.
bool ParseUndoRecord(const std::string& sText, const std::string& sProjectsKey, UndoRecord& objRecord,
                     std::string& sProblem);

// A 64-bit FNV-1a hash of the file's bytes as 16 hex digits, with the size; false when it cannot be read.
bool FileHash(const std::string& sHostPath, uint64_t& lSize, std::string& sHash);

// The same hash of bytes given piece by piece.
class BytesHash {
 public:
    void Add(std::string_view sBytes);
    uint64_t Size() const { return lSize_; }
    std::string Hex() const;

 private:
    uint64_t lHash_ = 14695981039346656037ull;
    uint64_t lSize_ = 0;
};

// Whether a relative path names something below its folder: not empty, not absolute, no drive, no
// "." or ".." component, no empty component, no control character.
bool IsPlainRelativePath(const std::string& sRelative);

}  // namespace support
