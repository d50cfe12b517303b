#pragma once
// Ref<T>: holds one reference to a reference-counted object of the graphics device (the
// factory, a device, a texture, a system font: anything with addRef and release) and drops it
// when it goes, so that no owner counts by hand.

#include <utility>

namespace gfx {

template <typename T>
class Ref {
  public:
    Ref() = default;
    // Takes over a reference the caller already holds (what a create function hands out).
    static Ref adopt(T* object) { return Ref(object); }
    // Takes a reference of its own to an object someone else holds.
    static Ref share(T* object) {
        if (object != nullptr) object->addRef();
        return Ref(object);
    }

    Ref(const Ref& other) : object_(other.object_) {
        if (object_ != nullptr) object_->addRef();
    }
    Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    Ref& operator=(Ref other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~Ref() { reset(); }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

    // Hands the reference to the caller (an out-parameter's owner), leaving this Ref empty.
    T* detach() { return std::exchange(object_, nullptr); }
    // Drops the reference now.
    void reset() {
        if (object_ != nullptr) std::exchange(object_, nullptr)->release();
    }
    // Drops the reference and gives the place for a create function's out-parameter, which
    // the Ref then owns.
    T** put() {
        reset();
        return &object_;
    }

  private:
    explicit Ref(T* object) : object_(object) {}

    T* object_ = nullptr;
};

}  // namespace gfx
