// platform/fs/text_stream.h
// Line-by-line text streams over the file system object, in the shape of the platform's TextStream:
// a reader opened on an existing ANSI file (Windows-1252 bytes, lines ending in CR LF, CR or LF) and a
// writer that collects lines and replaces the file with all of them, each ending in CR LF, when it is
// closed. Bytes pass unchanged both ways; Cp1252ToUtf8 / Utf8ToCp1252 convert where text leaves files.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/fs/file_system.h"

namespace platform::fs {

class TextReader {
 public:
    // Reads the whole file at once: 53 when it does not exist, 76 when its drive is not mapped.
    TextReader(const FileSystem& fs, const std::string& path);
    bool AtEndOfStream() const { return next_ >= lines_.size(); }
    // The next line without its line end; error 62 ("Input past end of file") at the end.
    std::string ReadLine();
    // 1 for the first line, as the platform counts.
    size_t Line() const { return next_ + 1; }

 private:
    std::vector<std::string> lines_;
    size_t next_ = 0;
};

class TextWriter {
 public:
    // Nothing touches the disk before Close; a writer destroyed without Close writes nothing.
    TextWriter(const FileSystem& fs, const std::string& path) : fs_(fs), path_(path) {}
    void WriteLine(const std::string& line) { lines_.push_back(line); }
    // Replaces the file with the lines written (atomically: old or new, never a part); errors as
    // FileSystem::WriteLines. A second Close does nothing.
    void Close();

 private:
    const FileSystem& fs_;
    std::string path_;
    std::vector<std::string> lines_;
    bool closed_ = false;
};

}  // namespace platform::fs
