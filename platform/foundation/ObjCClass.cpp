/*
 * Maps class names to factories so that objects can be created by name at run time. A registration
 * object adds its own class entry when constructed and removes it when destroyed, all under the
 * registry's mutex. The registry stores plain pointers into those objects, so a Class is valid
 * only while its registration lives.
 */
#include <Foundation/ObjCClass.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace {

struct Registry {
    std::mutex mutex;
    // Per name, in registration order; the last one is the one in use.
    std::map<std::string, std::vector<Class>> classes;
};

// Never destroyed: bundles unregister from their own static destructors, which may run after
// this library's.
Registry& registry() {
    static Registry* instance = new Registry;
    return *instance;
}

} // namespace

ObjCClass::ObjCClass(std::string name, Factory factory)
    : name_(std::move(name)), factory_(factory) {}

const std::string& ObjCClass::name() const {
    return name_;
}

std::shared_ptr<NSObject> ObjCClass::create() const {
    return factory_ ? factory_() : nullptr;
}

Class NSClassFromString(const std::string& name) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto found = r.classes.find(name);
    if (found == r.classes.end() || found->second.empty())
        return nullptr;
    // If two registrations share a name the later one wins, and the earlier one is found again
    // once the later is gone.
    return found->second.back();
}

ObjCClassRegistration::ObjCClassRegistration(const char* name, ObjCClass::Factory factory)
    : class_(name, factory) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.classes[class_.name()].push_back(&class_);
}

ObjCClassRegistration::~ObjCClassRegistration() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto found = r.classes.find(class_.name());
    if (found == r.classes.end())
        return;
    auto& list = found->second;
    // Removes by address, not name, so other registrations of the same name stay.
    list.erase(std::remove(list.begin(), list.end(), &class_), list.end());
    if (list.empty())
        r.classes.erase(found);
}
