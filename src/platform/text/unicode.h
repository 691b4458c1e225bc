// platform/text/unicode.h
// The engine's UTF-8 / UTF-16 codec (jet/unicode.h), named for the host layers and the product (which
// include of the engine jet/dao/ only): ill-formed UTF-8 becomes U+FFFD, one per maximal subpart, and
// FirstBadUtf8Byte finds where a text stops being UTF-8.
#pragma once

#include "jet/unicode.h"

namespace platform::text {

using jet::unicode::AppendUtf8;
using jet::unicode::FirstBadUtf8Byte;
using jet::unicode::kIllFormed;
using jet::unicode::NextUtf8;
using jet::unicode::Utf16ToUtf8;
using jet::unicode::Utf8ToUtf16;

}  // namespace platform::text
