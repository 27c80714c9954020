#pragma once

#include "vst3/interfaces/Base.h"

#include <utility>

namespace Quavelle::Test {

// A reference a host holds to an object of the plug-in's, released with the Ref.
template <class T> class Ref {
public:
    Ref() = default;
    // Takes over a reference the caller was given (a created or queried object).
    static Ref adopt(T* object) {
        Ref ref;
        ref.object_ = object;
        return ref;
    }
    Ref(const Ref& other) : object_(other.object_) {
        if (object_ != nullptr)
            object_->addRef();
    }
    Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    Ref& operator=(Ref other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~Ref() { reset(); }

    void reset() {
        if (object_ != nullptr)
            std::exchange(object_, nullptr)->release();
    }
    T* get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

    // The object's interface I, or an empty Ref.
    template <class I> Ref<I> query() const {
        void* result = nullptr;
        if (object_ == nullptr || object_->queryInterface(I::kIID.data(), &result) != 0)
            return {};
        return Ref<I>::adopt(static_cast<I*>(result));
    }

private:
    T* object_ = nullptr;
};

} // namespace Quavelle::Test
