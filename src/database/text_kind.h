// database/text_kind.h
// The two families of the text merge, system texts and user ("index") texts, as one description
// each: the merge reads (text_reads.h), writes (text_writes.h) and drives (merge_texts.cpp) both with
// one implementation, and the description says where the families differ. Internal to MAccessDatabase.
#pragma once

#include <cstdint>
#include <string>

#include "support/trap_titles.h"

namespace MAccessDatabase {

struct TextKind {
    // The traps of the kind's procedures (support/trap_titles.h).
    support::Trap ePassTrap;
    support::Trap eReaderTrap;
    support::Trap eAddNewTrap;
    support::Trap eGroupTrap;
    support::Trap eAddTrap;
    support::Trap eEditTrap;
    int32_t lRootType;  // the root group in the single database: ParentID 0 and this Type
    // System texts: a new group takes the type of the client group holding the text. User texts:
    // new groups are of type 0, and adding or saving a text does not yield.
    bool bSystem;
    // The name of the root group the reader is below; kept from call to call, one per reader.
    std::string* sRootName;
};

// System texts: the groups below the root of Type -100.
extern const TextKind kSystemTexts;
// User texts: the groups of Type 0.
extern const TextKind kIndexTexts;

// The kind of the run's other pass.
const TextKind& OtherKind(const TextKind& objKind);
// The table the kind's entries are counted under in the conversion report.
const char* TextTable(const TextKind& objKind);

}  // namespace MAccessDatabase
