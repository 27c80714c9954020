/*
 * Gives objects a readable description built from their runtime type, and lets callers attach
 * extra values to them by key. The association functions work on a map inside the object, under
 * one process-wide mutex. That mutex is not recursive, so an old value must leave the map under
 * the lock but be released after it.
 */
#include <Foundation/NSObject.h>

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <typeinfo>

namespace {

// One lock for every object's associations, as the platform has; the maps are small.
std::mutex& associationsMutex() {
    static std::mutex mutex;
    return mutex;
}

} // namespace

NSObject::~NSObject() = default;

std::shared_ptr<NSObject> NSObject::init() {
    return self();
}

std::string NSObject::description() const {
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return "<" + className() + ": " + address + ">";
}

std::string NSObject::className() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // The demangler allocates the buffer with malloc, hence the free. On failure it returns null,
    // which free accepts, and the mangled name is used instead.
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    return name;
}

void objc_setAssociatedObject(NSObject* object, const void* key, std::shared_ptr<NSObject> value,
                              int policy) {
    if (!object)
        return;
    NSObject::Association replaced;
    {
        std::lock_guard lock(associationsMutex());
        auto found = object->associations_.find(key);
        if (found != object->associations_.end()) {
            replaced = std::move(found->second);
            object->associations_.erase(found);
        }
        // A null value stops here, so setting null just removes the entry.
        if (value) {
            NSObject::Association association;
            if (policy == OBJC_ASSOCIATION_ASSIGN)
                association.weak = value;
            else
                association.strong = std::move(value);
            object->associations_.emplace(key, std::move(association));
        }
    }
    // `replaced` is released here, outside the lock, because its destructor may use
    // associations itself.
}

std::shared_ptr<NSObject> objc_getAssociatedObject(const NSObject* object, const void* key) {
    if (!object)
        return nullptr;
    std::lock_guard lock(associationsMutex());
    auto found = object->associations_.find(key);
    if (found == object->associations_.end())
        return nullptr;
    // An entry holds either a strong or a weak reference, so an empty strong one means
    // OBJC_ASSOCIATION_ASSIGN. The weak one yields null once its value has died.
    if (found->second.strong)
        return found->second.strong;
    return found->second.weak.lock();
}
