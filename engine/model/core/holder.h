#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "model/core/record.h"

namespace korvi::model {

// What a value-class handle points to: the address of its record, whichever kind holds it.
struct HolderBase {
    virtual ~HolderBase() = default;
    void* record = nullptr;
};

// Owns its record and destroys it with the last handle.
template <typename Model>
struct ModelHolder final : HolderBase {
    explicit ModelHolder(std::unique_ptr<Model> owned) { record = owned.release(); }
    ~ModelHolder() override { delete static_cast<Model*>(record); }
    ModelHolder(ModelHolder const&) = delete;
    ModelHolder& operator=(ModelHolder const&) = delete;
};

// Looks at a record owned by someone else and leaves it alone.
template <typename Model>
struct ModelView final : HolderBase {
    explicit ModelView(void const* viewed) { record = const_cast<void*>(viewed); }
};

template <typename Model>
std::shared_ptr<void> makeView(void const* record) {
    std::shared_ptr<HolderBase> holder = std::make_shared<ModelView<Model>>(record);
    return holder;
}

// Owns the record as given; its writable flags are the caller's to set.
template <typename Model>
std::shared_ptr<void> makeOwning(std::unique_ptr<Model> record) {
    std::shared_ptr<HolderBase> holder = std::make_shared<ModelHolder<Model>>(std::move(record));
    return holder;
}

template <typename Model>
std::shared_ptr<void> makeOwning() {
    return makeOwning(std::make_unique<Model>(makeWritableRecord<Model>()));
}

inline void* recordAddress(std::shared_ptr<void> const& holder) {
    return static_cast<HolderBase*>(holder.get())->record;
}

template <typename Model>
Model& recordOf(std::shared_ptr<void> const& holder) {
    return *static_cast<Model*>(recordAddress(holder));
}

// The always-present part: a view made at the call.
template <typename Handle, typename Model>
Handle viewOf(Model const& part) {
    return Handle(static_cast<void const*>(&part));
}

// An optional part: a view while it is present, nothing otherwise.
template <typename Handle, typename Model>
std::optional<Handle> viewOf(std::optional<Model> const& part) {
    if (!part)
        return std::nullopt;
    return Handle(static_cast<void const*>(&*part));
}

// A list of parts: one view per element, in list order.
template <typename Handle, typename Model>
std::vector<Handle> viewsOf(std::vector<Model> const& parts) {
    std::vector<Handle> views;
    views.reserve(parts.size());
    for (auto const& part : parts)
        views.emplace_back(static_cast<void const*>(&part));
    return views;
}

}  // namespace korvi::model

// Defines, in a value class's source file, the members that KORVI_VALUE_CLASS declares.
#define KORVI_DEFINE_VALUE_CLASS(Class, Model)                                                                         \
    Class::Class(void const* record) : m_holder(::korvi::model::makeView<Model>(record)) {}                            \
    Class::Class(std::shared_ptr<void>&& holder) : m_holder(std::move(holder)) {}                                      \
    Class::Class() : m_holder(::korvi::model::makeOwning<Model>()) {}                                                  \
    void const* Class::impl() const {                                                                                  \
        return ::korvi::model::recordAddress(m_holder);                                                                \
    }                                                                                                                  \
    Class Class::copy() const {                                                                                        \
        auto const& source = ::korvi::model::recordOf<Model>(m_holder);                                                \
        return Class(::korvi::model::makeOwning(std::make_unique<Model>(::korvi::model::copyWritableRecord(source)))); \
    }                                                                                                                  \
    std::string Class::toJson() const {                                                                                \
        return ::korvi::model::toJson(::korvi::model::recordOf<Model>(m_holder));                                      \
    }                                                                                                                  \
    bool Class::fromJson(std::string const& text) {                                                                    \
        return ::korvi::model::fromJson(::korvi::model::recordOf<Model>(m_holder), text);                              \
    }
