#pragma once
// The parsed vehicle definition file. Built once per file by the definition
// cache (Train::getDefinition) and shared, unchanged, by every vehicle made
// from it.
#include <array>
#include <cstdint>
#include <vector>

#include "foundation/FileKey.h"
#include "foundation/String.h"
#include "train/TrainBogieDef.h"
#include "train/TrainCameraDef.h"
#include "train/TrainCarDef.h"
#include "train/TrainPowerDef.h"
#include "train/TrainSoundDef.h"

class Stream;
class XMLNode;

enum TrainEngineType : uint32_t { TRAINENGINE_NONE = 0, TRAINENGINE_ELECTRIC = 1, TRAINENGINE_DIESEL = 2 };
enum TrainBrakingType : uint32_t {
    TRAINBRAKING_NONE = 0,
    TRAINBRAKING_AIR = 1,
    TRAINBRAKING_DYNAMIC = 2,
    TRAINBRAKING_BLENDED = 3
};
enum TrainAirBrakeType : uint32_t { TRAINAIRBRAKE_NONE = 0, TRAINAIRBRAKE_ELECTRIC = 1, TRAINAIRBRAKE_PIPE = 2 };

const unsigned trainCameraCount = 7;

class TrainXML {
public:
    FileKey key = 0;
    String name, icon, stopMarker;
    int16_t iconSize[2] = {0, 0};
    std::vector<TrainBogieDef> bogies;
    std::vector<TrainCarDef> cars;
    std::vector<TrainSoundDef> sounds;
    uint8_t hasDoors = 0, hasElectricPower = 0, hasBraking = 0, hasEngine = 0, hasPantographs = 0;
    float weight = 0, maxLoad = 0, length = 0;
    float frictionStatic = 0, frictionDynamic = 0, frictionRain = 0, frictionSnow = 0, frictionSand = 0;
    float resistanceRoll = 0, resistanceAirFront = 0, resistanceAirBack = 0, resistanceSurfaceFront = 0,
          resistanceSurfaceBack = 0;
    std::vector<TrainPowerDef> powerSupplies;
    uint32_t engineType = TRAINENGINE_NONE;
    float enginePower = 0, engineTimer = 0, engineMaxAccel = 0;
    uint32_t primaryBraking = TRAINBRAKING_NONE, secondaryBraking = TRAINBRAKING_NONE;
    float blendSpeed = 0, blendDecel = 0;
    uint32_t airBrakeType = TRAINAIRBRAKE_NONE;
    float airBrakeForce = 0, airBrakeTimer = 0, airBrakeMaxForce = 0, airBrakeStopForce = 0, airBrakeStopSpeed = 0;
    float brakeReservoirVolume = 0, brakeReservoirSpeed = 0, brakeCylinderVolume = 0, brakeCylinderPressure = 0,
          brakePipeVolume = 0, brakePipeSpeed = 0, brakePipePressure = 0, mainReservoirVolume = 0,
          mainReservoirPressureMin = 0, mainReservoirPressureMax = 0, mainReservoirSpeed = 0, compressorSpeed = 0;
    float dynBrakePower = 0, dynBrakeTimer = 0, dynBrakeMaxForce = 0, dynBrakeMaxDecel = 0;
    float trackBrakeForce = 0, trackBrakeTimer = 0;
    std::array<TrainCameraDef, trainCameraCount> cameras;  // camera id n in slot n - 1

    TrainXML() = default;
    // Reads the definition from the rest of the stream. XML errors are
    // reported on the standard output and end the reading; what was read
    // before stays. Other errors (StreamError, bad_alloc) pass on.
    TrainXML(FileKey key, Stream& stream, const String& baseURI);
    // The same, as a new record owned by the caller.
    static TrainXML* load(FileKey key, Stream& stream, const String& baseURI) {
        return new TrainXML(key, stream, baseURI);
    }

    // Readers of the parts, each from its element. readScrollSign's `trim`
    // says whether texts are trimmed (main file) or kept as written (cab file).
    static TrainBogieDef readBogie(const XMLNode& element);
    static TrainWheelDef readWheel(const XMLNode& element);
    static TrainShoeDef readShoe(const XMLNode& element);
    static TrainCarDef readCar(const XMLNode& element);
    static TrainCarMeshDef readCarMesh(const XMLNode& element);
    static TrainCouplerDef readCoupler(const XMLNode& element);
    static TrainPantographDef readPantograph(const XMLNode& element);
    static TrainDoorDef readDoor(const XMLNode& element);
    static TrainLightDef readLight(const XMLNode& element);
    static TrainCabDef readCab(const XMLNode& element);
    static TrainLeverDef readLever(const XMLNode& element);
    static TrainLeverOptionDef readLeverOption(const XMLNode& element);
    static TrainScrollSignDef readScrollSign(const XMLNode& element, bool trim);
    static TrainAtpSystemDef readAtpSystem(const XMLNode& element);
    static TrainAtpCodeDef readAtpCode(const XMLNode& element);
    static TrainCameraDef readCamera(const XMLNode& element);
    static TrainSoundDef readSound(const XMLNode& element);

private:
    void read(const XMLNode& document);
    void readRoot(const XMLNode& document);
    void readVehicle(const XMLNode& document);
    void readPower(const XMLNode& document);
    void readEngine(const XMLNode& document);
    void readAir(const XMLNode& document);
    void readBraking(const XMLNode& document);
    void checkJoints(TrainCarDef& car) const;
};

// "pack/file" -> hashPackFile(pack, "/file"); 0 for an empty text or one without "/".
FileKey parsePackFileText(const String& text);
// 32-bit FNV-1a of the text as written (bytes sign-extended), for coupler type names.
uint32_t hashTypeName(const String& text);
