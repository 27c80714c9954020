#pragma once

// The root class. Objects live in std::shared_ptr; weak properties are std::weak_ptr.
//
// Creation is alloc + init, as on the platform. alloc() only runs the constructor (member
// defaults, nothing else); an initialiser does the set-up, calls its base initialiser first and
// returns the object, or an empty pointer (nil) when it fails. A subclass adds its own:
//
//   class Badge : public NSView {
//   public:
//     std::shared_ptr<Badge> initWithFrame(NSRect frame, std::string text) {
//       if (!NSView::initWithFrame(frame)) return nullptr;  // base first; nil stops here
//       text_ = std::move(text);
//       return self<Badge>();
//     }
//   private:
//     std::string text_;
//   };
//   auto badge = NSObject::alloc<Badge>()->initWithFrame(NSMakeRect(0, 0, 40, 20), "new");
//
// Initialisers are not virtual: a subclass initialiser of the same name hides the base one.
// self()/weakSelf() need a finished alloc(), so constructors must not call them.

#include <Foundation/NSObjCRuntime.h>

#include <map>
#include <memory>
#include <string>

class NSObject : public std::enable_shared_from_this<NSObject> {
public:
    NSObject() = default;
    virtual ~NSObject();
    NSObject(const NSObject&) = delete;
    NSObject& operator=(const NSObject&) = delete;

    template <class T> static std::shared_ptr<T> alloc() { return std::shared_ptr<T>(new T()); }

    std::shared_ptr<NSObject> init();

    // The object as its own class, for initialisers and for blocks that capture self.
    template <class T = NSObject> std::shared_ptr<T> self() {
        return std::static_pointer_cast<T>(shared_from_this());
    }
    template <class T = NSObject> std::shared_ptr<const T> self() const {
        return std::static_pointer_cast<const T>(shared_from_this());
    }
    template <class T = NSObject> std::weak_ptr<T> weakSelf() { return self<T>(); }

    // "<ClassName: 0x...>" unless a subclass says more.
    virtual std::string description() const;
    // The dynamic class's name, e.g. "NSView".
    std::string className() const;

private:
    friend void objc_setAssociatedObject(NSObject*, const void*, std::shared_ptr<NSObject>, int);
    friend std::shared_ptr<NSObject> objc_getAssociatedObject(const NSObject*, const void*);

    struct Association {
        std::shared_ptr<NSObject> strong;
        std::weak_ptr<NSObject> weak;
    };
    std::map<const void*, Association> associations_;
};

// Associated objects: a per-object map from a key's address (not its contents) to a value.
// The object releases retained values when it is destroyed.
enum objc_AssociationPolicy : int {
    OBJC_ASSOCIATION_ASSIGN = 0, // held weakly here (the platform holds it unretained)
    OBJC_ASSOCIATION_RETAIN_NONATOMIC = 1,
    OBJC_ASSOCIATION_COPY_NONATOMIC = 3, // objects are shared, not copied: same as retain
    OBJC_ASSOCIATION_RETAIN = 01401,
    OBJC_ASSOCIATION_COPY = 01403,
};

// A null value removes the association. Safe from any thread.
void objc_setAssociatedObject(NSObject* object, const void* key, std::shared_ptr<NSObject> value,
                              int policy);
std::shared_ptr<NSObject> objc_getAssociatedObject(const NSObject* object, const void* key);
