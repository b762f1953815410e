#pragma once

#include <exception>
#include <string>
#include <utility>

namespace korvi::process {

// A host exception that is not a standard one, with the stack of the engine's
// call into the host that it came out of, as printed text.
class HostException : public std::exception {
public:
    explicit HostException(std::string trace) : m_trace(std::move(trace)) {}
    char const* what() const noexcept override { return "non-standard exception thrown by the host"; }
    std::string const& trace() const { return m_trace; }

private:
    std::string m_trace;
};

// Ends the process on the exception being handled, after printing it and a stack
// trace (the one a HostException carries, else the current one) to the standard
// error stream. The terminate handler of every engine call into the host.
[[noreturn]] void endOnHostException() noexcept;

// Makes endOnHostException the process's terminate handler, once.
void installHostTerminateHandler();

// Terminates with the exception being handled nested in a HostException that
// holds the stack here.
[[noreturn]] void terminateWithHostTrace() noexcept;

// Runs a call across the engine's boundary: into host code, or a flat interface
// function's body. Nothing may come out of it: a standard exception ends the
// process as it is, any other with the stack of this call attached, both through
// the terminate handler.
template <typename Call>
decltype(auto) guardBoundary(Call&& call) noexcept {
    installHostTerminateHandler();
    try {
        return std::forward<Call>(call)();
    } catch (std::exception const&) {
        std::terminate();
    } catch (...) {
        terminateWithHostTrace();
    }
}

// Every engine call into the host goes through here.
template <typename Call>
decltype(auto) callHost(Call&& call) noexcept {
    return guardBoundary(std::forward<Call>(call));
}

}  // namespace korvi::process
