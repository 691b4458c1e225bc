// platform/error_number.h
// The run-time error numbers the platform layers and the product raise or compare, by name: one
// enumerator a number, each with the description the Windows component gives it (in English and
// German in platform/error_texts.cpp). A number is raised by its name, as in
// platform::Error(ErrorNumber::kUserInterrupt, ...), and compared by it, as in
// `lNumber == Number(ErrorNumber::kUserInterrupt)`; nowhere else is it written as a figure.
// The engine's numbers (3xxx, DAO/Jet) are jet::ErrorNumber (jet/status.h), which the product
// names through jet/dao/error.h.
#pragma once

#include <cstdint>

namespace platform {

enum class ErrorNumber : int32_t {
    kInvalidArgument = 5,              // "Invalid procedure call or argument"
    kOverflow = 6,                     // "Overflow"
    kOutOfMemory = 7,                  // "Out of memory": a window the toolkit could not make
    kTypeMismatch = 13,                // "Type mismatch"
    kUserInterrupt = 18,               // "User interrupt occurred": a stop asked for from outside
    kInternalError = 51,               // "Internal error": an exception of no platform error type
    kFileNotFound = 53,                // "File not found"
    kFileExists = 58,                  // "File already exists"
    kDiskFull = 61,                    // "Disk full"
    kInputPastEndOfFile = 62,          // "Input past end of file"
    kDeviceUnavailable = 68,           // "Device unavailable"
    kPermissionDenied = 70,            // "Permission denied"
    kPathFileAccess = 75,              // "Path/File access error"
    kPathNotFound = 76,                // "Path not found"
    kInvalidUseOfNull = 94,            // "Invalid use of Null"
    kNoControlArrayElement = 340,      // "Control array element doesn't exist"
    kInvalidPropertyValue = 380,       // "Invalid property value"
    kInvalidPropertyArrayIndex = 381,  // "Invalid property array index"
    kObjectRequired = 424,             // "Object required"
    kNoSuchPropertyOrMethod = 438,     // "Object doesn't support this property or method"
    kKeyAlreadyInCollection = 457,     // "This key is already associated with an element of this collection"
    kRegistryCorrupt = 1015,           // "The registry is corrupted." (the operating system's)
    kElementNotFound = 32811,          // "Element not found" (the dictionary's missing key)
};

// The number as platform::Error, the engine's error and the run log carry it.
constexpr int32_t Number(ErrorNumber number) { return static_cast<int32_t>(number); }

}  // namespace platform
