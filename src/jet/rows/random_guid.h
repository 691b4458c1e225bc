// jet/rows/random_guid.h
// New values for AutoNumber GUID columns: version 4 (random) GUIDs in the byte order rows store
// them (Data1-Data3 little-endian, Data4 as bytes). Both the table writer, which fills a GUID the
// caller left Null, and the record set, which shows the value before Update, draw from here.
#pragma once

#include "jet/value.h"

namespace jet::rows {

// A fresh random GUID; not cryptographically strong, only unique enough to key rows.
Value RandomGuid();

}  // namespace jet::rows
