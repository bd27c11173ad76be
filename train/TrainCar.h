#pragma once
// What the vehicle asks of a car body: its per-step pose, drawing and the
// three scroll-sign values.
class TrainCar {
public:
    float scrollSigns[3] = {0.0f, 0.0f, 0.0f};

    virtual ~TrainCar() = default;
    virtual void updateBody(float dt, float speed) = 0;
    virtual void render() = 0;
};
