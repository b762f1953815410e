#pragma once

namespace korvi::speed::transfer {

// The outcome of one request of a connection task.
enum TransferResult : int {
    kTransferCompleted = 0,
    kTransferCancelled = 1,
    kTransferWriteError = 2,
    kTransferReadError = 3,
    kTransferStreamError = 4,
};

}  // namespace korvi::speed::transfer
