#pragma once
// What the vehicle asks of a pantograph: raising, lowering and wire contact.
#include "foundation/Vector3D.h"

class TrainPantograph {
public:
    virtual ~TrainPantograph() = default;
    virtual void raise() = 0;
    virtual void lower() = 0;
    virtual bool inContact() const = 0;
    // World position, where its sounds play.
    virtual Vector3D worldPosition() const = 0;
};
