#include "platform/fs/text_stream.h"

#include "platform/error.h"

namespace platform::fs {

TextReader::TextReader(const FileSystem& fs, const std::string& path) : lines_(fs.ReadLines(path)) {}

std::string TextReader::ReadLine() {
    if (AtEndOfStream()) throw Error(ErrorNumber::kInputPastEndOfFile, "Input past end of file");
    return lines_[next_++];
}

void TextWriter::Close() {
    if (closed_) return;
    fs_.WriteLines(path_, lines_);
    closed_ = true;
}

}  // namespace platform::fs
