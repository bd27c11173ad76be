#pragma once
// The vehicle catalogue: every vehicle series of every pack, read from the
// packs' series files ("Vehicles/*.xml", loose and in package archives). A
// series is a fleet with a range of running numbers; for each number it
// tells the vehicle definition file and whether the number may be used, and
// it keeps the numbers that placed vehicles carry.
#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <vector>
#include "foundation/FileKey.h"
#include "foundation/String.h"

class VehicleCatalog;
class XMLNode;

// A shared, counted handle. An empty handle refers to nothing.
template <class T>
class SharedRef {
public:
    SharedRef() : block(new Block{1, nullptr}) {}
    explicit SharedRef(T* object) : block(new Block{1, object}) {}
    SharedRef(const SharedRef& other) : block(other.block) { block->count++; }
    SharedRef& operator=(const SharedRef& other) {
        if (block != other.block) {
            drop();
            block = other.block;
            block->count++;
        }
        return *this;
    }
    ~SharedRef() { drop(); }

    // Drops this reference (the last one destroys the object); the handle
    // becomes empty.
    void release() {
        drop();
        block = new Block{1, nullptr};
    }
    T* get() const { return block->object; }
    T* operator->() const { return block->object; }
    T& operator*() const { return *block->object; }
    bool empty() const { return block->object == nullptr; }
    uint32_t count() const { return block->count; }

private:
    struct Block {
        uint32_t count;
        T* object;
    };
    Block* block;

    void drop() {
        if (--block->count == 0) {
            delete block->object;
            delete block;
        }
    }
};

// What one running number resolves to.
struct VehicleEntry {
    FileKey xml = 0;         // the vehicle definition file; 0 = none
    bool available = true;   // whether the number may be used

    VehicleEntry() = default;
    VehicleEntry(FileKey xml, bool available) : xml(xml), available(available) {}
    // The number's entry in the first series read from that file: its own
    // entry, or the series' default for number 0 and numbers without one.
    // Without such a series: xml 0, available.
    VehicleEntry(const VehicleCatalog& catalog, FileKey seriesKey, uint16_t number);
};

// One "serie" element of a series file.
class VehicleSeries {
public:
    String name;
    FileKey fileKey = 0;
    uint16_t low = 0;
    uint16_t high = 0;
    uint16_t number = 0;  // random picks succeed only while fewer are in use
    VehicleEntry defaultEntry;
    std::map<uint16_t, VehicleEntry> entries;
    std::set<uint16_t> inUse;

    // The number's own entry, or the default entry.
    const VehicleEntry& entry(uint16_t vehicleNumber) const;
    bool isAvailable(uint16_t vehicleNumber) const;
    // Reserves a free, available number of the range at random; 0 when none
    // could be reserved.
    uint16_t reserveRandomNumber();
    // Unchecked: neither range, availability nor the limit.
    void reserveNumber(uint16_t vehicleNumber);
    void releaseNumber(uint16_t vehicleNumber);

    // The series described by a "serie" element.
    static VehicleSeries* fromElement(const XMLNode& serie, FileKey fileKey);
};

class VehicleSeriesRef : public SharedRef<VehicleSeries> {
public:
    using SharedRef<VehicleSeries>::SharedRef;
    VehicleSeriesRef() = default;
    // The first series of the catalogue read from that file, or an empty handle.
    VehicleSeriesRef(const VehicleCatalog& catalog, FileKey seriesKey);
};

// One pack's part of the catalogue.
struct VehiclePackage {
    String name;
    std::vector<VehicleSeriesRef> series;  // in reading order
};
typedef SharedRef<VehiclePackage> VehiclePackageRef;

// One vehicle of a consist being put together.
struct ConsistEntry {
    VehicleSeriesRef series;
    bool reversed = false;
    uint16_t number = 0;  // 0 = no number

    // The entry of the number within its series (the series must not be empty).
    const VehicleEntry& vehicle() const;
    void releaseNumber();
};
void releaseConsistEntryNumbers(std::list<ConsistEntry>& entries);

class VehicleCatalog {
public:
    std::vector<VehiclePackageRef> packages;  // packs with series, in pack order
    std::vector<VehicleSeriesRef> series;     // every series, in reading order

    // Seeds rand() with the calendar time and reads every pack's series files.
    VehicleCatalog();
    ~VehicleCatalog();
    VehicleCatalog(const VehicleCatalog&) = delete;
    VehicleCatalog& operator=(const VehicleCatalog&) = delete;

    // Adds the series of one document, read from the file with that key, to
    // the pack's package (made on its first series).
    void addDocument(const XMLNode& document, const String& pack, FileKey fileKey);
};
