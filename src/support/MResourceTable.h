// support/MResourceTable.h
// The built-in message table: every text the dialogs and message boxes show, by number, with the
// German text in column 0 and the second language in column 1 (many entries repeat the German).
#pragma once

namespace MResourceTable {

// Adds all entries in table order through MResource::AddMessage; a second call changes nothing.
void FillMessageTable();

}  // namespace MResourceTable
