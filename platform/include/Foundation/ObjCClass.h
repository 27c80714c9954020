#pragma once

// The class registry: a loaded binary registers its classes by name (like +load), and a host
// finds one with NSClassFromString and creates an instance. A class stays registered while
// the binary that registered it is loaded.

#include <Foundation/NSObject.h>

#include <memory>
#include <string>

class ObjCClass {
public:
    using Factory = std::shared_ptr<NSObject> (*)();

    ObjCClass(std::string name, Factory factory);

    const std::string& name() const;
    // alloc + init; empty when init fails.
    std::shared_ptr<NSObject> create() const;

private:
    std::string name_;
    Factory factory_;
};

using Class = const ObjCClass*;

// The class registered last under that name, or nullptr.
Class NSClassFromString(const std::string& name);

// Registers a class for as long as it exists; made by QUAVELLE_REGISTER_CLASS at load time.
class ObjCClassRegistration {
public:
    ObjCClassRegistration(const char* name, ObjCClass::Factory factory);
    ~ObjCClassRegistration();
    ObjCClassRegistration(const ObjCClassRegistration&) = delete;
    ObjCClassRegistration& operator=(const ObjCClassRegistration&) = delete;

private:
    ObjCClass class_;
};

// Use once, at namespace scope in the class's source file.
#define QUAVELLE_REGISTER_CLASS(ClassName)                                                         \
    static ::ObjCClassRegistration quavelleClassRegistration_##ClassName(                          \
        #ClassName,                                                                                \
        []() -> std::shared_ptr<NSObject> { return NSObject::alloc<ClassName>()->init(); })
