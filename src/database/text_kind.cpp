// database/text_kind.cpp
#include "database/text_kind.h"

namespace MAccessDatabase {

namespace {

std::string sSystemRootName;
std::string sIndexRootName;

}  // namespace

const TextKind kSystemTexts{"AddClientSystemTextsToSingle",
                            "ReadAllSystemTexts",
                            "AddNewSystemText",
                            "AddSystemTextGroup",
                            "AddSystemText",
                            "EditSystemText",
                            -100,
                            true,
                            &sSystemRootName};

const TextKind kIndexTexts{"AddClientUserTextsToSingle",
                           "ReadAllIndexTexts",
                           "AddNewIndexText",
                           "AddIndexTextGroup",
                           "AddIndexText",
                           "EditIndexText",
                           0,
                           false,
                           &sIndexRootName};

const TextKind& OtherKind(const TextKind& objKind) { return objKind.bSystem ? kIndexTexts : kSystemTexts; }

const char* TextTable(const TextKind& objKind) {
    return objKind.bSystem ? "TidxTexts (Systemtexte)" : "TidxTexts (Benutzertexte)";
}

}  // namespace MAccessDatabase
