#pragma once

#include <memory>
#include <string>

#include "runtime/export.h"

// Declares the members every exported value class shares. A value class is a
// handle whose only data is a shared pointer to a holder of its model record:
// an owning holder (default constructor, copy()) or a view of a record that
// lives elsewhere (the engine's records, or a part of another handle's record).
// Copying a handle shares the record; copy() makes an independent, writable one.
#define KORVI_VALUE_CLASS(Class)                                                                                       \
public:                                                                                                                \
    /* A view of the record at that address; the caller keeps it alive. */                                             \
    explicit Class(void const* record);                                                                                \
    /* Adopts a holder of this class's record; the argument is left empty. */                                          \
    explicit Class(std::shared_ptr<void>&& holder);                                                                    \
    /* Owns a new writable record at its defaults. */                                                                  \
    Class();                                                                                                           \
    Class(Class const&) = default;                                                                                     \
    Class(Class&&) noexcept = default;                                                                                 \
    Class& operator=(Class const&) = default;                                                                          \
    Class& operator=(Class&&) noexcept = default;                                                                      \
    ~Class() = default;                                                                                                \
    void const* impl() const;                                                                                          \
    Class copy() const;                                                                                                \
    std::string toJson() const;                                                                                        \
    bool fromJson(std::string const& text);                                                                            \
                                                                                                                       \
private:                                                                                                               \
    std::shared_ptr<void> m_holder;                                                                                    \
                                                                                                                       \
public:
