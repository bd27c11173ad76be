#pragma once
// A stored widget callback: a receiver and one of its member functions
// (virtual ones included), invoked as (receiver->*function)(args...).
#include <cstdint>
#include "hud/HUDListener.h"

template <typename... Args>
class HUDCallbackOf {
public:
    using Function = void (Scene::HUDListener::*)(Args...);

    Scene::HUDListener* receiver = nullptr;  // null: no callback
    Function function = nullptr;

    HUDCallbackOf() = default;
    template <class Receiver>
    HUDCallbackOf(Receiver* r, void (Receiver::*f)(Args...)) {
        set(r, f);
    }

    // Receiver must have HUDListener as a (non-virtual) base.
    template <class Receiver>
    void set(Receiver* r, void (Receiver::*f)(Args...)) {
        receiver = r;
        function = static_cast<Function>(f);
    }
    void clear() { receiver = nullptr; }
    bool isSet() const { return receiver != nullptr && function != nullptr; }

    void operator()(Args... args) const {
        if (isSet()) (receiver->*function)(args...);
    }
};

// Buttons, frames, labels, text fields and menus pass their id (or the item id).
using HUDCallback = HUDCallbackOf<int32_t>;
// Lists pass their id and the row.
using HUDRowCallback = HUDCallbackOf<int32_t, int32_t>;
