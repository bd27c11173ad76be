#pragma once

namespace Scene {

// Base of every object that receives widget callbacks. Empty on purpose:
// callbacks hold member functions of the receiver's own class.
class HUDListener {};

}  // namespace Scene
