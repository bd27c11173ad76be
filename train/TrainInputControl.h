#pragma once
// The input control of a driver's cab: the key map "Train.control" and the
// names of the cab controls (TrainControlId).
#include "foundation/InputControl.h"
#include "train/TrainControlId.h"

class TrainInputControl : public InputControl {
public:
    // Loads the bindings of "Train.control"; without the file the cab has no
    // bindings and is driven by triggerControl only.
    TrainInputControl();

    // The TrainControlId of a name (exact), or -1 after printing
    // "Unknown control - %s\n".
    int controlIndex(const String& name) override;

    // The name of a control id; "" outside the table.
    static const char* controlName(int id);
};
