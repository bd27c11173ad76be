/*
 * Turns a material atlas and an object's variables into texture matrices and shader values. One
 * state is chosen, then its sources run in the order A, B, C, D. They share one offset (tu, tv),
 * so a later source overwrites the parts it sets, and the matrix is built from the result at the
 * end. B and C may also name a technique, and C's replaces B's. A call can change the object: B
 * moves a stored position on by one frame's worth.
 */
#include "render/AtlasTransform.h"

#include <cmath>

#include "render/MaterialAtlas.h"
#include "scene/RenderLink.h"

namespace Render {

namespace {

const float pi = 3.14159265358979f;

// A variable of the object; "@" names are its computed system variables.
VariableValue readVariable(Scene::BaseObject* object, const String& name) {
    return Scene::readObjectVariable(object, name);
}

struct Cell {
    int column, row;
};

// Splits a cell number into column and row. With 4 columns and 2 rows, cell 5 is column 1, row 1
// when counted along rows, and column 2, row 1 when counted down columns. The count used as
// divisor must not be zero.
Cell cellOf(int index, int columns, int rows, bool columnMajor) {
    if (columnMajor) return {index / rows, index % rows};
    return {index % columns, index / columns};
}

bool sameName(const String& a, const String& b) {
    if (a.length != b.length) return false;
    for (unsigned i = 0; i < a.length; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

} // namespace

Matrix4x4 textureTransform(float su, float sv, float tu, float tv) {
    Matrix4x4 m;
    m.m[0][0] = su;
    m.m[1][1] = sv;
    m.m[2][0] = tu;
    m.m[2][1] = tv;
    return m;
}

AtlasTransform computeAtlasTransform(const MaterialAtlas& atlas, Scene::BaseObject* object, double time) {
    AtlasTransform out;
    int columns = atlas.columns, rows = atlas.rows;
    if (columns <= 0 || rows <= 0 || !object) return out;
    bool columnMajor = atlas.columnMajor != 0;

    const MaterialAtlasState* state = nullptr;
    for (const auto& candidate : atlas.states) {
        if (candidate->conditions.holdsAt(object, time)) {
            state = candidate.get();
            break;
        }
    }
    // Stays zero when no state holds, which shows the top-left cell.
    float tu = 0.0f, tv = 0.0f;
    if (state) {
        if (const AtlasSourceA* a = state->sourceA.get()) {
            int p = a->digitPosition, w = a->digitWidth;
            VariableValue value = readVariable(object, a->variable);
            if (p > 0) {
                String text = value.toString();
                int length = int(text.length);
                int cell;
                int at = -1;
                // Width 0 counts from the left: p = 1 is the first character. Otherwise p counts
                // back from the end of the first n characters: "1234" with w = 3, p = 1 gives
                // index 2, the '3'. "12" with w = 3, p = 3 has no such character, so at stays -1
                // and the blank cell is shown.
                if (w == 0) {
                    if (length >= p) at = p - 1;
                } else {
                    int n = w < length ? w : length;
                    if (p <= n) at = n - p;
                }
                if (at < 0) {
                    cell = a->blankCell;
                } else {
                    char c = text[at];
                    // Signs, points and letters count as 0.
                    int digit = c >= '0' && c <= '9' ? c - '0' : 0;
                    cell = digit + a->cellOffset - a->valueOffset;
                }
                Cell cc = cellOf(cell, columns, rows, columnMajor);
                tu = float(cc.column) / float(columns);
                tv = float(cc.row) / float(rows);
            } else if (columns == 1) {
                // A drum turning continuously.
                tu = 0.0f;
                // The fraction is kept, so the view can rest between two rows: 3.5 with zero
                // offsets and 10 rows gives 0.35.
                tv = (value.toFloat() - float(a->valueOffset) + float(a->cellOffset)) / float(rows);
            } else {
                int index = value.toInt() - a->valueOffset + a->cellOffset;
                Cell cc = cellOf(index, columns, rows, columnMajor);
                tu = float(cc.column) / float(columns);
                tv = float(cc.row) / float(rows);
            }
        }
        if (const AtlasSourceB* b = state->sourceB.get()) {
            int raw = readVariable(object, b->targetVariable).toInt();
            int target = raw;
            // An exact match ends the search, while an anyValue rule only sets a fallback that a
            // later exact rule can replace. With no rule for this variable the raw value is the
            // target row.
            for (const AtlasCellRule& rule : state->cellRules) {
                if (!sameName(rule.name, b->targetVariable)) continue;
                if (rule.anyValue) {
                    target = rule.cell;
                } else if (int(rule.value) == raw) {
                    target = rule.cell;
                    break;
                }
            }
            float p = readVariable(object, b->positionVariable).toFloat();
            static const String frameTime("#frametime");
            float dt = Scene::readObjectVariable(object, frameTime).toFloat();
            float speed = b->secondsPerFlap;
            float goal = float(target);
            if (p != goal) {
                if (!(speed > 0.0f)) {
                    p = goal;  // no flap time: at the target at once
                } else {
                    float q = p + dt / speed;
                    // The position only ever runs forwards. A goal ahead is not overshot; a goal
                    // behind is reached by way of the wrap: with 10 rows, p = 8 and goal 2, it
                    // climbs to 10, restarts at 0 and goes on to 2.
                    if (!(goal > p) || q < goal) p = q >= float(rows) ? 0.0f : q;
                    else p = goal;
                }
            }
            Scene::objectVariable(object, b->positionVariable).setFloat(p);
            // A whole number means the flap is at rest, and a plain cell offset is enough. In
            // between, p = 3.25 with 10 rows gives top 0.3, middle 0.35, bottom 0.4 and height
            // 0.1.
            float f = std::fmod(p, 1.0f);
            if (f <= 0.0f) {
                tv = p / float(rows);
            } else {
                float c = std::floor(p);
                out.technique = "RenderDiffuseSplitflap";
                out.splitflap = true;
                // Eases the fall in and out: f = 0.25 gives about 0.15, 0.5 gives 0.5, and 0.75
                // about 0.85.
                out.splitflapanim = 0.5f + 0.5f * std::sin((f - 0.5f) * pi);
                out.splitflapanimtop = c / float(rows);
                out.splitflapanimmid = (c + 0.5f) / float(rows);
                out.splitflapanimbottom = (c + 1.0f) / float(rows);
                out.splitflapanimheight = 1.0f / float(rows);
                tv = c / float(rows);
            }
        }
        if (const AtlasSourceC* c = state->sourceC.get()) {
            out.technique = "RenderDiffuseScroll";
            out.scroll = true;
            float h = c->holdTime, m = c->moveTime;
            // Four phases: hold, move, hold, move. With h = 2 and m = 1 the cycle is 6 seconds. In
            // the last phase ra restarts at -1 and climbs to 0 while rb goes on from 1 to 2; at x
            // = 5.5, s is 0.5, ra -0.5 and rb 1.5.
            float cycle = 2.0f * (h + m);
            float ra = 0.0f, rb = 0.0f;
            if (cycle > 0.0f) {
                float x = float(std::fmod(time, double(cycle)));
                if (x < h) {
                    ra = rb = 0.0f;
                } else if (x < h + m) {
                    ra = rb = (x - h) / m;
                } else if (x < 2.0f * h + m) {
                    ra = rb = 1.0f;
                } else {
                    float s = (x - 2.0f * h - m) / m;
                    ra = s - 1.0f;
                    rb = s + 1.0f;
                }
            }
            const AtlasSourceA& base = c->baseSource;
            int index = readVariable(object, base.variable).toInt() - (base.cellOffset + base.valueOffset);
            Cell bc = cellOf(index, columns, rows, columnMajor);
            tu = float(bc.column) / float(columns);
            tv = (float(bc.row) + ra) / float(rows);

            const AtlasSourceA& scroll = c->scrollSource;
            int sc = c->scrollColumns, sr = c->scrollRows;
            if (sc > 0 && sr > 0) {
                // Doubled, so each value owns two cells of the second grid: 3 with zero offsets
                // starts at cell 6. With one column, rb then carries the view from row 6 to row 8
                // in a cycle.
                int scrollIndex =
                    2 * (readVariable(object, scroll.variable).toInt() - (scroll.cellOffset + scroll.valueOffset));
                Cell cc = cellOf(scrollIndex, sc, sr, columnMajor);
                out.textureMat2 = textureTransform(1.0f / float(sc), 1.0f / float(sr), float(cc.column) / float(sc),
                                                   (float(cc.row) + rb) / float(sr));
            }
            out.scrollTexture = c->scrollTexture;
        }
        if (const AtlasSourceD* d = state->sourceD.get()) {
            if (rows > 1) {
                // Steps in one cycle. Ping-pong over 4 rows takes 6 steps, starting at rows 0, 1,
                // 2, 3, 2, 1, so the end rows are not shown twice running.
                int n = d->pingPong == 1 ? 2 * rows - 2 : rows;
                float f = d->frameTime, g = d->blendTime, step = f + g;
                float cycle = step * float(n);
                float position = 0.0f;
                if (cycle > 0.0f) {
                    float x = float(std::fmod(time, double(cycle)));
                    int k = int(std::floor(x / step));
                    // Rounding in the division can give n itself just before the cycle ends.
                    if (k >= n) k = n - 1;
                    float within = x - float(k) * step;
                    // Holds the row for f, then slides to the next during g. With f = 0.8, g = 0.2
                    // and x = 1.9, k is 1, within 0.9 and t 0.5, so the position is 1.5.
                    float t = within < f ? 0.0f : (within - f) / g;
                    position = float(k) + t;
                    // Ping-pong: the second half runs back from the last row.
                    if (d->pingPong == 1 && k >= n / 2) position = float(n) - position;
                }
                tv = position / float(rows);
            }
        }
    }
    out.textureMat = textureTransform(1.0f / float(columns), 1.0f / float(rows), tu, tv);
    return out;
}

} // namespace Render
