#pragma once

#include <vector>

#include "detection/snapshot.h"
#include "model/core/network_model.h"
#include "runtime/events/event_position.h"

namespace korvi::detection {

// What changed between two scans: the events to publish, in order, and whether the
// change touches routing (type, interface or an address), which asks for fresh
// web-service families and network information.
struct SnapshotChanges {
    std::vector<events::EventPosition> events;
    bool routing = false;
};

SnapshotChanges compareSnapshots(InterfaceSnapshot const& previous, InterfaceSnapshot const& next);

// Whether the new snapshot is better in any one compared field than the best so far.
bool beatsBest(InterfaceSnapshot const& candidate, InterfaceSnapshot const& best);

// Writes what the snapshot says into the network record; fields the scan does not
// know, and the public side of each IP record, keep their values.
void applySnapshot(InterfaceSnapshot const& snapshot, model::NetworkModel& network);

// The record of no active network.
model::NetworkModel noNetworkRecord();

}  // namespace korvi::detection
