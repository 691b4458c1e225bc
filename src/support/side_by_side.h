// support/side_by_side.h
// Two independent pieces of a stage run at the same time, the first on a thread of its own, as if
// they had run one after the other: the errors their traps report are held back while they run and
// then reported in the order the two would have given them (all of the first's, then the second's),
// on the calling thread; a failure that leaves either piece is raised after that, the first's before
// the second's, and the second's reports are dropped when the first failed, since the second would
// not have run. While both run the window system gets no turn (its messages belong to the calling
// thread); stops asked for are still seen.
//
// The pieces must share nothing that either changes; each is to read its own database, say.
#pragma once

#include <functional>

namespace support {

void RunSideBySide(const std::function<void()>& fnFirst, const std::function<void()>& fnSecond);

// Whether the pieces of RunSideBySide are running: the window system's turn is then left out.
bool WindowsWorkHeld();

}  // namespace support
