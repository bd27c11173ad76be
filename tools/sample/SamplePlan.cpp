#include "tools/sample/SamplePlan.h"

#include <algorithm>
#include <cmath>

namespace sample {

namespace {

// Tracks 4 m apart; the depot's tracks 4.5 m apart beside track A.
constexpr float kTrackOffset = 2.0f;
constexpr float kDepotSpacing = 4.5f;
// The depot: five tracks of 160 m west of a ladder of switches at -10,
// -40, -70 and -100 m on the way out to track A.
constexpr int kDepotTracks = 5;
constexpr float kDepotFan = -30.0f * kDepotTracks - 20.0f;
constexpr float kDepotEnd = kDepotFan - 160.0f;
// Blocks of the plain line are cut so that none is longer than this (the
// train protection reads the next signal within 500 m).
constexpr float kMaxBlock = 450.0f;

std::string str(int n) { return std::to_string(n); }

}  // namespace

int16_t gridX(float s) { return int16_t(std::lround((s - kDepotEnd) / 10.0f)); }

void LinePlan::pose(float s, Vector3D* position, float* headingOut) const {
    float x = origin.x, z = origin.z, h = heading;
    float left = s;
    if (s < 0) {
        x += std::sin(h) * s;
        z += std::cos(h) * s;
        left = 0;
    }
    for (const AlignmentSection& section : alignment) {
        if (left <= 0) break;
        const float d = std::min(left, section.length);
        if (section.curvature == 0.0f) {
            x += std::sin(h) * d;
            z += std::cos(h) * d;
        } else {
            const float k = section.curvature, h1 = h + k * d;
            x += (std::cos(h) - std::cos(h1)) / k;
            z += (std::sin(h1) - std::sin(h)) / k;
            h = h1;
        }
        left -= d;
    }
    if (left > 0) {
        x += std::sin(h) * left;
        z += std::cos(h) * left;
    }
    *position = Vector3D(x, height(s), z);
    *headingOut = h;
}

float LinePlan::height(float s) const {
    if (profile.empty()) return 0.0f;
    if (s <= profile.front().first) return profile.front().second;
    for (size_t i = 1; i < profile.size(); ++i)
        if (s <= profile[i].first) {
            const auto& a = profile[i - 1];
            const auto& b = profile[i];
            return a.second + (b.second - a.second) * (s - a.first) / (b.first - a.first);
        }
    return profile.back().second;
}

float LinePlan::curvature(float s) const {
    float at = 0;
    for (const AlignmentSection& section : alignment) {
        if (s >= at && s < at + section.length) return section.curvature;
        at += section.length;
    }
    return 0.0f;
}

Vector3D LinePlan::rowPoint(int row, float s) const {
    Vector3D centre;
    float h;
    pose(s, &centre, &h);
    const float offset = rows[size_t(row)].offset;
    // The right-hand normal of the heading (sin h, cos h) in x and z.
    return Vector3D(centre.x + std::cos(h) * offset, centre.y, centre.z - std::sin(h) * offset);
}

const BlockPlan* LinePlan::findBlock(const std::string& name) const {
    for (const BlockPlan& b : blocks)
        if (b.name == name) return &b;
    return nullptr;
}

const BlockPlan* LinePlan::blockAt(int row, float s) const {
    for (const BlockPlan& b : blocks)
        if (b.row == row && s >= b.s0 && s < b.s1) return &b;
    return nullptr;
}

namespace {

BlockPlan block(const std::string& name, int row, float s0, float s1, int8_t direction,
                std::vector<float> cuts = {}) {
    BlockPlan b;
    b.name = name;
    b.row = row;
    b.s0 = s0;
    b.s1 = s1;
    b.cuts = std::move(cuts);
    b.direction = direction;
    return b;
}

void crossover(LinePlan& plan, const std::string& a, const std::string& blockA, int rowA, float sA,
               const std::string& b, const std::string& blockB, int rowB, float sB) {
    plan.switches.push_back({a, blockA, rowA, sA, rowB, sB, b});
    plan.switches.push_back({b, blockB, rowB, sB, rowA, sA, a});
}

// Rows, blocks and switches from the alignment, the stations and the length.
void layOut(LinePlan& plan) {
    const float L = plan.length;
    // The panel's rows: the depot's tracks from the top, two units apart,
    // then A and B, B far enough from the panel's bottom for its labels and
    // tooltips.
    plan.rows.push_back({kTrackOffset, kDepotEnd, L, 9, true, true});    // A, through depot track 1
    plan.rows.push_back({-kTrackOffset, 0.0f, L, 13, true, true});       // B
    plan.depotTracks = kDepotTracks;
    plan.depotFan = kDepotFan;
    for (int k = 1; k < plan.depotTracks; ++k)
        plan.rows.push_back({kTrackOffset + kDepotSpacing * float(k), kDepotEnd, -30.0f * float(k),
                             int16_t(9 - 2 * k), true, false});

    // The depot: its tracks "Y1" to "Y4", the ladder in the interlocking "GY".
    for (int k = 0; k < plan.depotTracks; ++k) {
        BlockPlan y = block("Y" + str(k + 1), k == 0 ? RowA : RowDepot + k - 1, kDepotEnd, kDepotFan, 1);
        y.forwardSignal = y.backwardSignal = true;
        plan.blocks.push_back(y);
    }
    BlockPlan ya = block("YA", RowA, kDepotFan, 0.0f, 1, {-30.0f, -10.0f});
    ya.group = "GY";
    ya.forwardSignal = true;
    plan.blocks.push_back(ya);
    for (int k = 1; k < plan.depotTracks; ++k) {
        const float end = -30.0f * float(k);
        std::vector<float> cuts;
        if (k + 1 < plan.depotTracks) cuts.push_back(end - 10.0f);
        BlockPlan fan = block("Y" + str(k + 1) + "F", RowDepot + k - 1, kDepotFan, end, 1, cuts);
        fan.group = "GY";
        plan.blocks.push_back(fan);
        const int from = k == 1 ? RowA : RowDepot + k - 2;
        const float at = k == 1 ? -10.0f : end + 20.0f;
        plan.switches.push_back({"YW" + str(k), k == 1 ? "YA" : "Y" + str(k) + "F", from, at, RowDepot + k - 1, end, ""});
    }

    // The western terminus "Westgate": platforms WG1 (track A, towards the
    // depot) and WG2 (track B, buffer stops at 0), the interlocking "GW"
    // with a crossover for departures from WG2 and one for arrivals into WG1.
    const StationPlan& west = plan.stations.front();
    BlockPlan wg1 = block(west.code + "1", RowA, 0.0f, 100.0f, 1);
    BlockPlan wg2 = block(west.code + "2", RowB, 0.0f, 100.0f, -1);
    BlockPlan wga = block(west.code + "A", RowA, 100.0f, 200.0f, 1, {130.0f, 145.0f, 160.0f});
    BlockPlan wgb = block(west.code + "B", RowB, 100.0f, 200.0f, -1, {110.0f, 150.0f, 180.0f});
    // The eastern terminus: the same, mirrored.
    const StationPlan& east = plan.stations.back();
    BlockPlan ega = block(east.code + "A", RowA, L - 200.0f, L - 100.0f, 1, {L - 180.0f, L - 150.0f, L - 130.0f});
    BlockPlan egb = block(east.code + "B", RowB, L - 200.0f, L - 100.0f, -1, {L - 160.0f, L - 150.0f});
    BlockPlan eg1 = block(east.code + "1", RowA, L - 100.0f, L, 1);
    BlockPlan eg2 = block(east.code + "2", RowB, L - 100.0f, L, -1);
    for (BlockPlan* p : {&wg1, &wg2, &eg1, &eg2}) {
        const StationPlan& s = p == &wg1 || p == &wg2 ? west : east;
        p->station = s.name;
        p->platform = p->name;
        p->forwardSignal = p->backwardSignal = true;
    }
    wga.group = wgb.group = "G" + west.code;
    ega.group = egb.group = "G" + east.code;
    wga.forwardSignal = wgb.backwardSignal = true;
    wga.backwardSignal = true;  // into WG1 after the arrival crossover
    ega.forwardSignal = egb.backwardSignal = true;
    egb.forwardSignal = true;  // into EG2 after the arrival crossover
    crossover(plan, "X1B", wgb.name, RowB, 110.0f, "X1A", wga.name, RowA, 130.0f);
    crossover(plan, "X2A", wga.name, RowA, 160.0f, "X2B", wgb.name, RowB, 180.0f);
    crossover(plan, "X3A", ega.name, RowA, L - 180.0f, "X3B", egb.name, RowB, L - 160.0f);
    crossover(plan, "X4B", egb.name, RowB, L - 150.0f, "X4A", ega.name, RowA, L - 130.0f);

    // The plain line between the interlockings: platform blocks of the
    // stations between, and blocks of at most kMaxBlock around them.
    std::vector<std::pair<float, const StationPlan*>> cuts = {{200.0f, nullptr}};
    for (size_t i = 1; i + 1 < plan.stations.size(); ++i) {
        cuts.push_back({plan.stations[i].start - 10.0f, &plan.stations[i]});
        cuts.push_back({plan.stations[i].end + 10.0f, nullptr});
    }
    cuts.push_back({L - 200.0f, nullptr});
    std::vector<BlockPlan> line;
    int number = 0;
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        const float s0 = cuts[i].first, s1 = cuts[i + 1].first;
        if (const StationPlan* station = cuts[i].second) {
            for (int row : {RowA, RowB}) {
                BlockPlan p = block(station->code + (row == RowA ? "1" : "2"), row, s0, s1, row == RowA ? 1 : -1);
                p.station = station->name;
                p.platform = p.name;
                line.push_back(p);
            }
            continue;
        }
        const int pieces = int(std::ceil((s1 - s0) / kMaxBlock));
        for (int k = 0; k < pieces; ++k) {
            const float a = s0 + (s1 - s0) * float(k) / float(pieces);
            const float b = s0 + (s1 - s0) * float(k + 1) / float(pieces);
            const float a10 = std::round(a / 10.0f) * 10.0f, b10 = std::round(b / 10.0f) * 10.0f;
            ++number;
            line.push_back(block("A" + str(number), RowA, a10, b10, 1));
            line.push_back(block("B" + str(number), RowB, a10, b10, -1));
        }
    }
    for (BlockPlan& b : line) {
        if (b.row == RowA) b.forwardSignal = true;
        else b.backwardSignal = true;
    }
    // In chainage order on each row, so that each block's start meets the
    // end of the one before.
    for (const BlockPlan& b : {wg1, wga}) plan.blocks.push_back(b);
    for (const BlockPlan& b : line)
        if (b.row == RowA) plan.blocks.push_back(b);
    for (const BlockPlan& b : {ega, eg1, wg2, wgb}) plan.blocks.push_back(b);
    for (const BlockPlan& b : line)
        if (b.row == RowB) plan.blocks.push_back(b);
    for (const BlockPlan& b : {egb, eg2}) plan.blocks.push_back(b);
}

}  // namespace

LinePlan samplePlan() {
    LinePlan plan;
    plan.mapName = "Sample Line";
    plan.length = 2400.0f;
    plan.origin = Vector3D(400.0f, 0.0f, 400.0f);
    plan.heading = 0.0f;
    // Straight out of Westgate, a long right-hand curve, the straight of
    // Market, an s-bend, the climb to Riverside, a left-hand curve and the
    // straight into Eastgate.
    plan.alignment = {{500, 0},           {300, 1.0f / 400.0f}, {350, 0},           {100, -1.0f / 250.0f},
                      {100, 1.0f / 250.0f}, {350, 0},           {300, -1.0f / 500.0f}, {400, 0}};
    plan.profile = {{0, 0.5f}, {1200, 0.5f}, {1400, 3.5f}, {1750, 3.5f}, {1950, 0.5f}};
    plan.stations = {{"Westgate", "WG", 15, 95},
                     {"Market", "MK", 900, 980},
                     {"Riverside", "RS", 1500, 1580},
                     {"Eastgate", "EG", 2305, 2385}};
    plan.crossings = {1060.0f};
    // Between Market and Riverside, through the s-bend and up the climb,
    // the cars run on the third rail.
    plan.thirdRailFrom = 1100.0f;
    plan.thirdRailTo = 1420.0f;
    layOut(plan);
    return plan;
}

LinePlan largePlan(float kilometres) {
    LinePlan plan;
    plan.mapName = "Large Line";
    plan.lineStartMarkers = true;
    const float wanted = std::max(3.0f, kilometres) * 1000.0f;
    const int stations = int(wanted / 1000.0f) + 1;
    plan.length = float(stations - 1) * 1000.0f;
    plan.origin = Vector3D(400.0f, 0.0f, 400.0f);
    // A kilometre: straight, a curve one way, straight, a curve back.
    for (int k = 0; k < stations - 1; ++k) {
        const float turn = (k % 2 == 0 ? 1.0f : -1.0f) / 800.0f;
        plan.alignment.push_back({400, 0});
        plan.alignment.push_back({100, turn});
        plan.alignment.push_back({400, 0});
        plan.alignment.push_back({100, -turn});
        const float at = float(k) * 1000.0f;
        plan.profile.push_back({at + 150.0f, 0.5f});
        plan.profile.push_back({at + 450.0f, k % 3 == 1 ? 3.5f : 0.5f});
        plan.profile.push_back({at + 850.0f, 0.5f});
    }
    const char* const names[] = {"North", "South", "Hill", "Park", "Bridge", "Mill", "Harbour", "Castle"};
    for (int k = 0; k < stations; ++k) {
        const std::string code = k == 0 ? "WG" : k == stations - 1 ? "EG" : "S" + str(k);
        const std::string name =
            k == 0 ? "Westgate" : k == stations - 1 ? "Eastgate" : std::string(names[k % 8]) + " " + str(k);
        const float at = float(k) * 1000.0f;
        if (k == 0) plan.stations.push_back({name, code, 15, 95});
        else if (k == stations - 1) plan.stations.push_back({name, code, plan.length - 95, plan.length - 15});
        else plan.stations.push_back({name, code, at - 40, at + 40});
    }
    layOut(plan);
    return plan;
}

}  // namespace sample
