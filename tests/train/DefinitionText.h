#pragma once
// Builds vehicle definitions from inline XML and captures what the loader prints.
#include <gtest/gtest.h>

#include <string>

#include "foundation/DataStream.h"
#include "train/TrainXML.h"

// A definition read from `xml`; what it printed goes to `printed` when given.
inline TrainXML definitionFrom(const std::string& xml, std::string* printed = nullptr, FileKey key = 0) {
    DataStream stream((uint8_t*)xml.data(), (int)xml.size(), false);
    testing::internal::CaptureStdout();
    TrainXML definition(key, stream, String());
    std::fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    if (printed) *printed = out;
    return definition;
}

// The root element around `body`, with a complete vehicle element so that
// nothing is reported for it.
inline std::string inVehicle(const std::string& body) {
    return "<train><vehicle><friction/><resistance/></vehicle>" + body + "</train>";
}

// A definition whose only car holds `carBody`.
inline TrainCarDef carFrom(const std::string& carBody, std::string* printed = nullptr) {
    TrainXML definition = definitionFrom(inVehicle("<car>" + carBody + "</car>"), printed);
    return definition.cars.empty() ? TrainCarDef() : definition.cars[0];
}
