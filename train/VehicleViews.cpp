/*
 * Defines the three hooks as null, meaning not connected until assigned elsewhere.
 */
#include "train/VehicleViews.h"

InputControl* (*VehicleViews::cabControl)(Train*, int) = nullptr;
InputControl* (*VehicleViews::cameraCab)(Train*, int, bool*) = nullptr;
bool (*VehicleViews::cameraPose)(Train*, int, Vector3D*, Vector3D*, VehicleCameraView*) = nullptr;
