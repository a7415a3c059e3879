#pragma once

#include <type_traits>
#include <utility>

/// The one owner of an object made with `new`. T may be incomplete wherever nothing is deleted.
/// It stands in for `std::unique_ptr`, whose header is too heavy to be included everywhere.
template <class T>
class BUOwned {
public:
    constexpr BUOwned() = default;
    constexpr BUOwned(decltype(nullptr)) {}
    explicit BUOwned(T* pObj) : mpObj(pObj) {}
    BUOwned(BUOwned&& other) noexcept : mpObj(other.Release()) {}

    template <class Derived>
    requires std::is_convertible_v<Derived*, T*> BUOwned(BUOwned<Derived>&& other)
    noexcept : mpObj(other.Release()) {}

    BUOwned& operator=(BUOwned&& other) noexcept
    {
        Reset(other.Release());
        return *this;
    }

    ~BUOwned() { Reset(); }

    void Reset(T* pObj = nullptr)
    {
        static_assert(sizeof(T) > 0, "the owner's constructor and destructor must see all of T");
        delete std::exchange(mpObj, pObj);
    }

    /// Hands the object over to the caller.
    [[nodiscard]] T* Release() { return std::exchange(mpObj, nullptr); }

    [[nodiscard]] T* Get() const { return mpObj; }
    T* operator->() const { return mpObj; }
    T& operator*() const { return *mpObj; }
    explicit operator bool() const { return mpObj != nullptr; }
    bool operator==(const T* pObj) const { return mpObj == pObj; }

private:
    T* mpObj = nullptr;
};

template <class T, class... Args>
[[nodiscard]] BUOwned<T> BUMakeOwned(Args&&... args)
{
    return BUOwned<T>(new T(std::forward<Args>(args)...));
}
