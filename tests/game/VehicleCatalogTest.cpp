// The vehicle catalogue: reading series files from loose packs and package
// archives, number look-ups, and the reservation of running numbers.
#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include "fixtures/PackageWriter.h"
#include "fixtures/TempDir.h"
#include "foundation/PackIndex.h"
#include "game/VehicleCatalog.h"

namespace {

// The first series uses the v: prefix and the second has none, yet both must be read. In M1 the
// default inside the group comes before the direct one, so the depth-first rule can be told from a
// search of direct children only.
const char* looseSeries =
    "<?xml version=\"1.0\"?>\n"
    "<v:fleet xmlns:v=\"urn:fleet\">\n"
    " <v:serie name=\"M1\" low=\"101\" high=\"65637\" number=\"4\">\n"  // 65637 cut to 101
    "  <v:group><v:default pack=\"metro\" xml=\"/Trains/M1.xml\"/></v:group>\n"
    "  <v:default pack=\"metro\" xml=\"/Trains/Other.xml\"/>\n"
    "  <v:vehicle id=\"0\" pack=\"metro\" xml=\"/Trains/Zero.xml\"/>\n"
    "  <v:vehicle id=\"102\" pack=\"metro\" xml=\"/Trains/M1b.xml\" available=\"no\"/>\n"
    "  <v:vehicle id=\"103\" pack=\"metro\" xml=\"/Trains/M1c.xml\" available=\"No\"/>\n"
    "  <v:vehicle id=\"104\" pack=\"metro\" xml=\"/Trains/First.xml\"/>\n"
    "  <v:vehicle id=\"104\" pack=\"metro\" xml=\"/Trains/Later.xml\"/>\n"
    " </v:serie>\n"
    " <serie name=\"M2\" low=\"1\" high=\"9\" number=\"2\">\n"
    "  <vehicle id=\"5\" pack=\"metro\" xml=\"/Trains/M2.xml\"/>\n"
    " </serie>\n"
    "</v:fleet>\n";

class VehicleCatalogTest : public ::testing::Test {
protected:
    TempDir dir;
    // The pack index is cleared before and after each test, so packs found in one temporary
    // directory do not reach the next test.
    void SetUp() override { resetPackIndex(); }
    void TearDown() override { resetPackIndex(); }

    // Pack "metro": loose A.xml (two series), a broken B.xml and C.xml; its
    // archive lists A.xml again, a missing member and D.xml. Pack "tram" has
    // a "Vehicles" folder without series.
    void writePacks() {
        dir.writeFile("Data/metro/Vehicles/A.xml", looseSeries);
        // The vehicle element is never closed, so the text is not well-formed XML. "Broken" is
        // absent from the expected names, and the files after it must still be read.
        dir.writeFile("Data/metro/Vehicles/B.xml", "<serie name=\"Broken\"><vehicle id=\"1\"></serie>");
        dir.writeFile("Data/metro/Vehicles/C.xml", "<serie name=\"C\"/>");
        // This is a well-formed series in a file that does not end in .xml. The name "Text" must
        // not turn up in the catalogue.
        dir.writeFile("Data/metro/Vehicles/notes.txt", "<serie name=\"Text\"/>");
        dir.writeFile("Data/tram/Vehicles/empty.xml", "<fleet/>");
        PackageWriter archive;
        archive.add("metro", "/Vehicles/A.xml", "<serie name=\"Archived A\"/>");
        archive.add("metro", "/Vehicles/D.xml", "<serie name=\"D\" low=\"1\" high=\"3\" number=\"1\"/>");
        // This list names the series files of the archive. Gone.xml is listed without being added
        // as a member, so the reader has to pass over it and still reach D.xml.
        archive.vehicles = {hashPackFile("metro", "/Vehicles/A.xml"), hashPackFile("metro", "/Vehicles/Gone.xml"),
                            hashPackFile("metro", "/Vehicles/D.xml")};
        archive.save(dir.path() + "/work/metro.000");
    }
};

// Copies the names into plain strings, so a whole list, order included, is compared in one
// expectation.
std::vector<std::string> names(const std::vector<VehicleSeriesRef>& list) {
    std::vector<std::string> out;
    for (const VehicleSeriesRef& s : list) out.push_back(s->name.c_str());
    return out;
}

// Returns a series without an owner; callers wrap it in a VehicleSeriesRef at once. With
// withDefault false the default entry has file key 0 and is unavailable, so only numbers put into
// entries can be picked.
VehicleSeries* makeSeries(uint16_t low, uint16_t high, uint16_t number, bool withDefault) {
    VehicleSeries* s = new VehicleSeries;
    s->low = low;
    s->high = high;
    s->number = number;
    s->defaultEntry = VehicleEntry(withDefault ? 7 : 0, withDefault);
    return s;
}

}  // namespace

TEST_F(VehicleCatalogTest, ReadsLooseFilesThenArchiveFilesPerPack) {
    writePacks();
    VehicleCatalog catalog;
    ASSERT_EQ(catalog.packages.size(), 1u);  // "tram" has no series
    EXPECT_STREQ(catalog.packages[0]->name.c_str(), "metro");
    // "Archived A" is expected next to M1 and M2: an archive file with the same key as a loose
    // file adds its series and does not replace the loose ones.
    const std::vector<std::string> expected = {"M1", "M2", "C", "Archived A", "D"};
    EXPECT_EQ(names(catalog.series), expected);
    EXPECT_EQ(names(catalog.packages[0]->series), expected);
    // Shared by the pack's list and the catalogue's list.
    EXPECT_EQ(catalog.series[0].get(), catalog.packages[0]->series[0].get());
    // One handle sits in the pack's list and one in the catalogue's. The plain reference m1 below
    // adds none.
    EXPECT_EQ(catalog.series[0].count(), 2u);

    const VehicleSeries& m1 = *catalog.series[0];
    FileKey fileA = hashPackFile("metro", "/Vehicles/A.xml");
    EXPECT_EQ(m1.fileKey, fileA);
    EXPECT_EQ(catalog.series[1]->fileKey, fileA);
    EXPECT_EQ(catalog.series[3]->fileKey, fileA);
    EXPECT_EQ(catalog.series[4]->fileKey, hashPackFile("metro", "/Vehicles/D.xml"));
    EXPECT_EQ(m1.low, 101);
    EXPECT_EQ(m1.high, 101);
    EXPECT_EQ(m1.number, 4);
    // The first "default" depth first, the later of two "vehicle" with one id.
    EXPECT_EQ(m1.defaultEntry.xml, hashPackFile("metro", "/Trains/M1.xml"));
    EXPECT_TRUE(m1.defaultEntry.available);
    EXPECT_EQ(m1.entry(104).xml, hashPackFile("metro", "/Trains/Later.xml"));
    // Only "no" makes a number unavailable.
    EXPECT_FALSE(m1.isAvailable(102));
    EXPECT_TRUE(m1.isAvailable(103));
    // 999 is neither listed nor within the range. It falls back to the default entry, which is
    // available.
    EXPECT_TRUE(m1.isAvailable(999));
    // Without a default only the listed numbers can be used.
    const VehicleSeries& m2 = *catalog.series[1];
    EXPECT_EQ(m2.defaultEntry.xml, 0u);
    // 4 lies within 1 to 9 but is not listed, and M2 has no default to fall back on.
    EXPECT_FALSE(m2.isAvailable(4));
    EXPECT_TRUE(m2.isAvailable(5));
    // Missing attributes read as empty and 0.
    EXPECT_EQ(catalog.series[2]->low, 0);
    EXPECT_EQ(catalog.series[2]->number, 0);
}

TEST_F(VehicleCatalogTest, LookUpsByFileKeyFindTheFirstSeries) {
    writePacks();
    VehicleCatalog catalog;
    FileKey fileA = hashPackFile("metro", "/Vehicles/A.xml");
    VehicleSeriesRef found(catalog, fileA);
    EXPECT_STREQ(found->name.c_str(), "M1");
    // The two list handles plus found make three.
    EXPECT_EQ(found.count(), 3u);
    EXPECT_TRUE(VehicleSeriesRef(catalog, 12345).empty());

    // Number 500 is not listed and gets the default's file. An unknown series key gives file key 0
    // but still reads as available, so callers cannot detect a missing series from the flag.
    struct Case {
        FileKey series;
        uint16_t number;
        FileKey xml;
        bool available;
    } cases[] = {
        {fileA, 104, hashPackFile("metro", "/Trains/Later.xml"), true},
        {fileA, 102, hashPackFile("metro", "/Trains/M1b.xml"), false},
        {fileA, 0, hashPackFile("metro", "/Trains/M1.xml"), true},  // 0 is the default even with an id 0
        {fileA, 500, hashPackFile("metro", "/Trains/M1.xml"), true},
        {12345, 104, 0, true},
    };
    for (const Case& c : cases) {
        VehicleEntry entry(catalog, c.series, c.number);
        EXPECT_EQ(entry.xml, c.xml) << c.number;
        EXPECT_EQ(entry.available, c.available) << c.number;
    }
}

TEST_F(VehicleCatalogTest, HandlesKeepSeriesAliveBeyondTheCatalogue) {
    writePacks();
    // Held by pointer so that the catalogue can be destroyed in mid-test while car still holds a
    // handle.
    std::unique_ptr<VehicleCatalog> catalog(new VehicleCatalog);
    ConsistEntry car;
    car.series = VehicleSeriesRef(*catalog, hashPackFile("metro", "/Vehicles/A.xml"));
    car.number = 102;
    catalog.reset();
    // Both lists have dropped their handles, which leaves car's as the only one keeping the series
    // alive.
    EXPECT_EQ(car.series.count(), 1u);
    EXPECT_EQ(car.vehicle().xml, hashPackFile("metro", "/Trains/M1b.xml"));
    car.series->reserveNumber(102);
    // The list holds a copy of car, but both handles point to one series. Releasing through the
    // copy therefore empties the inUse that car sees.
    std::list<ConsistEntry> consist = {car};
    releaseConsistEntryNumbers(consist);
    EXPECT_TRUE(car.series->inUse.empty());
    car.series.release();
    EXPECT_TRUE(car.series.empty());
}

TEST(VehicleSeriesNumbers, RandomPicksComeFromTheFirstFreeNumbersUpToTheLimit) {
    // The range has ten numbers but the limit is 3, so only 10, 11 and 12 are candidates.
    VehicleSeriesRef series(makeSeries(10, 19, 3, true));
    std::srand(1);
    std::set<uint16_t> picked;
    for (int i = 0; i < 3; i++) picked.insert(series->reserveRandomNumber());
    // Three picks filling a set of three also proves that no number was given out twice.
    EXPECT_EQ(picked, (std::set<uint16_t>{10, 11, 12}));
    EXPECT_EQ(series->reserveRandomNumber(), 0);
    series->releaseNumber(11);
    // With 10 and 12 still reserved, 11 is the only candidate left, so the result does not depend
    // on the random sequence.
    EXPECT_EQ(series->reserveRandomNumber(), 11);

    // An explicit reservation counts towards the limit, in or out of range.
    VehicleSeriesRef other(makeSeries(10, 19, 2, true));
    // 500 lies outside 10 to 19 but still takes one of the two places. One random pick succeeds
    // and the next returns 0.
    other->reserveNumber(500);
    EXPECT_NE(other->reserveRandomNumber(), 0);
    EXPECT_EQ(other->reserveRandomNumber(), 0);
}

TEST(VehicleSeriesNumbers, PicksFailWhenFewerNumbersAreAvailableThanTheLimit) {
    VehicleSeriesRef series(makeSeries(1, 9, 5, false));
    series->entries[3] = VehicleEntry(1, true);
    series->entries[7] = VehicleEntry(2, true);
    // 8 is listed but unavailable, so only 3 and 7 can be picked against a limit of 5.
    series->entries[8] = VehicleEntry(3, false);
    for (unsigned seed = 1; seed <= 20; seed++) {
        std::srand(seed);
        int k = std::rand() % 5;
        // Seeding again makes the pick draw the same value as k. Index 0 selects 3, index 1
        // selects 7, and 2 to 4 point past the available numbers and give 0.
        std::srand(seed);
        uint16_t pick = series->reserveRandomNumber();
        EXPECT_EQ(pick, k == 0 ? 3 : k == 1 ? 7 : 0) << seed;
        // Frees the number again, so that every seed draws with nothing reserved and the modulus
        // stays 5.
        series->inUse.clear();
    }
}

TEST(VehicleSeriesNumbers, EdgeRanges) {
    struct Case {
        uint16_t low, high, number;
        uint16_t expected;
    } cases[] = {
        {5, 4, 3, 0},        // low above high never picks
        {0, 0, 1, 0},        // 0 can be reserved and reads as a failed pick
        {7, 7, 0, 0},        // no limit: nothing can be picked
        {65535, 65535, 1, 65535},
    };
    for (const Case& c : cases) {
        VehicleSeriesRef series(makeSeries(c.low, c.high, c.number, true));
        EXPECT_EQ(series->reserveRandomNumber(), c.expected) << c.low << ".." << c.high;
        // For the range 0 to 0 the pick returns 0 and yet leaves one number in inUse, so a result
        // of 0 does not prove that nothing was reserved.
        EXPECT_EQ(series->inUse.size(), c.low == 0 ? 1u : c.expected ? 1u : 0u);
    }
}
