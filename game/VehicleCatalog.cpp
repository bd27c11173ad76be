/*
 * Reads the series files of the packs into shared handles and resolves running numbers to vehicle
 * entries. The constructor goes pack by pack, loose files before the pack's vehicle list, and
 * addDocument puts each series both under its package and in the flat list. Lookups by file key
 * walk the flat list, so the series read earliest answers for a key that occurs twice. Copied
 * handles share one series object and with it one set of numbers in use.
 */
#include "game/VehicleCatalog.h"
#include <cstdlib>
#include <ctime>
#include <memory>
#include "foundation/DataFiles.h"
#include "foundation/Folders.h"
#include "foundation/PackIndex.h"
#include "foundation/Stream.h"
#include "foundation/XMLError.h"
#include "foundation/XMLNode.h"

namespace {

// Leading decimal digits, cut to the low 16 bits; anything else reads as 0.
uint16_t readNumber(const String& text) {
    // Wrapping at 32 bits does no harm to the low 16 kept: "65537" gives 1, "12a" gives 12 and
    // "-5" gives 0.
    uint32_t value = 0;
    for (const char* c = text.c_str(); *c >= '0' && *c <= '9'; c++) value = value * 10 + uint32_t(*c - '0');
    return uint16_t(value);
}

FileKey definitionKey(const XMLNode& element) {
    return hashPackFile(element.getAttribute("pack"), element.getAttribute("xml"));
}

// The folder whose "Vehicles" sub-folder listDataFiles lists for the pack.
String looseVehicleFolder(const String& pack) {
    // The pack's folder decides, not its sub-folder: once it exists under Data, the documents
    // folder is not considered.
    String loose = programFolder() + "Data/" + pack;
    return (fileExists(loose) ? loose : userDocumentsFolder() + pack) + "/Vehicles/";
}

}  // namespace

// Number 0 goes straight to the default entry without a look into the entries map. When no series
// matches, the member defaults stay.
VehicleEntry::VehicleEntry(const VehicleCatalog& catalog, FileKey seriesKey, uint16_t number) {
    for (const VehicleSeriesRef& ref : catalog.series) {
        if (ref->fileKey != seriesKey) continue;
        *this = number != 0 ? ref->entry(number) : ref->defaultEntry;
        return;
    }
}

// The reference points into the series, so it must not outlive the last handle to it.
const VehicleEntry& VehicleSeries::entry(uint16_t vehicleNumber) const {
    auto found = entries.find(vehicleNumber);
    return found == entries.end() ? defaultEntry : found->second;
}

bool VehicleSeries::isAvailable(uint16_t vehicleNumber) const { return entry(vehicleNumber).available; }

// Draws k below the count still allowed, then walks the range and passes over k usable numbers.
// With low 1, high 5, number 5 and 2 in use, k is 0 to 3; k = 2 passes 1 and 3 and reserves 4.
uint16_t VehicleSeries::reserveRandomNumber() {
    uint32_t used = uint32_t(inUse.size());
    // Also keeps the subtraction below from wrapping and the divisor from being 0.
    if (number == 0 || used >= number) return 0;
    uint32_t k = uint32_t(std::rand()) % (number - used);
    // The counter is 32 bits wide so that the loop ends when high is 65535; a 16-bit one would
    // wrap to 0.
    for (uint32_t n = low; n <= high; n++) {
        uint16_t candidate = uint16_t(n);
        if (inUse.count(candidate) || !isAvailable(candidate)) continue;
        if (k > 0) {
            k--;
            continue;
        }
        inUse.insert(candidate);
        return candidate;
    }
    // Reached when the range holds no more than k usable numbers.
    return 0;
}

// The set holds a number once, so one release frees it however often it was reserved.
void VehicleSeries::reserveNumber(uint16_t vehicleNumber) { inUse.insert(vehicleNumber); }

void VehicleSeries::releaseNumber(uint16_t vehicleNumber) { inUse.erase(vehicleNumber); }

// The caller owns the result. Until the release at the end, the unique_ptr frees the series if
// reading an attribute or child throws.
VehicleSeries* VehicleSeries::fromElement(const XMLNode& serie, FileKey fileKey) {
    std::unique_ptr<VehicleSeries> s(new VehicleSeries);
    s->fileKey = fileKey;
    s->name = serie.getAttribute("name");
    s->low = readNumber(serie.getAttribute("low"));
    s->high = readNumber(serie.getAttribute("high"));
    s->number = readNumber(serie.getAttribute("number"));
    // Without a default element, numbers that have no vehicle element of their own are
    // unavailable, which keeps random picks to the listed ones.
    if (const XMLNode* fallback = serie.getChild("default", "*", true))
        s->defaultEntry = VehicleEntry(definitionKey(*fallback), true);
    else
        s->defaultEntry = VehicleEntry(0, false);
    // A repeated id overwrites the earlier entry. A vehicle is available unless the attribute is
    // exactly "no".
    for (const XMLNode* vehicle : serie.getChildren("vehicle", "*", true))
        s->entries[readNumber(vehicle->getAttribute("id"))] =
            VehicleEntry(definitionKey(*vehicle), vehicle->getAttribute("available") != "no");
    return s.release();
}

VehicleSeriesRef::VehicleSeriesRef(const VehicleCatalog& catalog, FileKey seriesKey) {
    for (const VehicleSeriesRef& ref : catalog.series) {
        if (ref->fileKey == seriesKey) {
            *this = ref;
            return;
        }
    }
}

const VehicleEntry& ConsistEntry::vehicle() const { return series->entry(number); }

// Only the mark in the series goes; the entry keeps its number.
void ConsistEntry::releaseNumber() {
    if (number != 0 && !series.empty()) series->releaseNumber(number);
}

void releaseConsistEntryNumbers(std::list<ConsistEntry>& entries) {
    for (ConsistEntry& entry : entries) entry.releaseNumber();
}

VehicleCatalog::VehicleCatalog() {
    std::srand(unsigned(std::time(nullptr)));
    std::vector<String> packNames;
    listPacks(packNames);
    for (const String& pack : packNames) {
        std::list<DirectoryEntry> files;
        if (listDataFiles(pack, "Vehicles", files, "*.xml")) {
            String folder = looseVehicleFolder(pack);
            for (const DirectoryEntry& file : files) {
                if (file.isDirectory) continue;
                try {
                    std::unique_ptr<XMLNode> document(XMLNode::fromFile(folder + file.name, true, 0));
                    // The key is built from the pack and the path within it, so it does not depend
                    // on which of the two folders held the file.
                    addDocument(*document, pack, hashPackFile(pack, "/Vehicles/" + file.name));
                } catch (const XMLError&) {
                    // a file that does not open or parse adds nothing
                } catch (const StreamError&) {
                }
            }
        }
        for (FileKey key : packVehicleList(pack)) {
            std::unique_ptr<FileStream> stream(openDataFile(key));
            if (!stream) continue;
            // Errors are caught file by file, so a broken one does not stop the rest of the list.
            try {
                std::unique_ptr<XMLNode> document(XMLNode::fromStream(*stream, true, 0, String()));
                addDocument(*document, pack, key);
            } catch (const XMLError&) {
            } catch (const StreamError&) {
            }
        }
    }
}

VehicleCatalog::~VehicleCatalog() {
    // The packages still hold the series after this; clearing them destroys each series that no
    // handle elsewhere keeps.
    series.clear();
    packages.clear();
}

void VehicleCatalog::addDocument(const XMLNode& document, const String& pack, FileKey fileKey) {
    for (const XMLNode* serie : document.getChildren("serie", "*", true)) {
        VehicleSeriesRef ref(VehicleSeries::fromElement(*serie, fileKey));
        // Comparing with the last package is enough because the constructor finishes one pack
        // before the next. A pack without series gets no package.
        if (packages.empty() || packages.back()->name != pack) {
            VehiclePackageRef package(new VehiclePackage);
            package->name = pack;
            packages.push_back(package);
        }
        packages.back()->series.push_back(ref);
        series.push_back(ref);
    }
}
