// The administrator's release of an exclusive-operation flag left behind by
// a workstation that stopped during the operation (nothing else ever
// clears it). The holder and activity are shown and the release is
// confirmed first; the release is written to the events log.
#pragma once

namespace shell {

// True when the flag was released; false when it was free, the
// administrator declined, or the file could not be written.
bool ReleaseStaleFlag();

}  // namespace shell
