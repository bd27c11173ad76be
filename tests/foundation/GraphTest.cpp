/*
 * Builds small directed graphs and checks the cheapest path search, the linking and unlinking of
 * edges, and the deletion of vertices. Most tests make their vertices through TestGraph, which
 * frees them at the end, and compare the vertices and running costs of a GraphPath with
 * hand-worked values. SwitchEdge shows that a search asks the edges for weight and passability
 * each time it runs. The last test has no hand-worked values and checks the search against a
 * separate, simpler algorithm.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Graph.h"

namespace {

// Owns the vertices of one graph for a test.
struct TestGraph {
    Graph graph;
    ~TestGraph() {
        // Walks graph.vertices while deleting, so it depends on a vertex's destructor leaving that
        // list alone. A test that deletes vertices itself uses a plain Graph instead, or they
        // would be deleted twice.
        for (GraphVertex* v : graph.vertices) delete v;
    }
    GraphVertex* add(float value) { return graph.addVertex(value); }
};

// An edge that can be closed and whose weight can change between searches.
class SwitchEdge : public GraphEdge {
public:
    SwitchEdge(GraphVertex* from, GraphVertex* to, float weight) : GraphEdge(from, to, weight) {}
    // Returns the field and not the weight given to the constructor, so a test can change the cost
    // of an edge that is already linked.
    float weight() override { return current; }
    bool isTraversable() override { return open; }
    float current = 1;
    bool open = true;
};

SwitchEdge* connectSwitch(GraphVertex* from, GraphVertex* to) {
    // Linked by hand because connect() takes only a weight and cannot be given an edge of another
    // class. The edge has to stand in both lists, as searches follow out and the far vertex keeps
    // it in in.
    SwitchEdge* edge = new SwitchEdge(from, to, 0);
    from->out.push_back(edge);
    to->in.push_back(edge);
    return edge;
}

std::vector<GraphVertex*> verticesOf(const GraphPath& path) {
    std::vector<GraphVertex*> out;
    for (const GraphPathStep& step : path.steps) out.push_back(step.vertex);
    return out;
}

TEST(Graph, CheapestPathWithVertexCosts) {
    TestGraph g;
    GraphVertex* a = g.add(1);
    GraphVertex* b = g.add(2);
    GraphVertex* c = g.add(0);
    a->connect(b, 3, false);
    b->connect(c, 1, false);
    a->connect(c, 10, false);
    GraphPath path = g.graph.shortestPath(a, c);
    EXPECT_EQ(verticesOf(path), (std::vector<GraphVertex*>{a, b, c}));
    std::vector<float> costs;
    for (const GraphPathStep& step : path.steps) costs.push_back(step.cost);
    // Entering a vertex adds its own value to the edge weight, and the start counts too: 1, then
    // 1+3+2 = 6, then 6+1+0 = 7. The direct edge would cost 1+10+0 = 11.
    EXPECT_EQ(costs, (std::vector<float>{1, 6, 7}));
    EXPECT_FLOAT_EQ(path.cost, 7);

    GraphPath self = g.graph.shortestPath(b, b);
    EXPECT_EQ(verticesOf(self), (std::vector<GraphVertex*>{b}));
    // A path from a vertex to itself is one step that costs the vertex's value, not an empty path.
    EXPECT_FLOAT_EQ(self.cost, 2);

    GraphPath none = g.graph.shortestPath(c, a);  // edges are directed
    EXPECT_TRUE(none.steps.empty());
    // An unreachable target also reports cost 0, so only the empty step list tells it from a path
    // that is free.
    EXPECT_FLOAT_EQ(none.cost, 0);
}

TEST(Graph, EqualCostsKeepTheFirstPathFound) {
    TestGraph g;
    GraphVertex* s = g.add(0);
    GraphVertex* x = g.add(0);
    GraphVertex* y = g.add(0);
    GraphVertex* t = g.add(0);
    s->connect(x, 1, false);
    s->connect(y, 1, false);
    // Both routes cost 2. The edge y to t is made before x to t, so the expected result follows
    // the order of the edges leaving s, not the order in which the edges into t were made.
    y->connect(t, 1, false);
    x->connect(t, 1, false);
    EXPECT_EQ(verticesOf(g.graph.shortestPath(s, t)), (std::vector<GraphVertex*>{s, x, t}));
}

TEST(Graph, EdgeSubclassesChangeSearchesWithoutRebuilding) {
    TestGraph g;
    GraphVertex* a = g.add(0);
    GraphVertex* b = g.add(0);
    GraphVertex* c = g.add(0);
    SwitchEdge* direct = connectSwitch(a, c);
    a->connect(b, 2, false);
    b->connect(c, 2, false);
    // The detour over b costs 2+2 = 4, so the direct edge wins at weight 1 and loses at 10.
    // Closed, it loses even at weight 1.
    direct->current = 1;
    EXPECT_EQ(verticesOf(g.graph.shortestPath(a, c)), (std::vector<GraphVertex*>{a, c}));
    direct->current = 10;
    EXPECT_EQ(verticesOf(g.graph.shortestPath(a, c)), (std::vector<GraphVertex*>{a, b, c}));
    direct->current = 1;
    direct->open = false;
    EXPECT_EQ(verticesOf(g.graph.shortestPath(a, c)), (std::vector<GraphVertex*>{a, b, c}));
    b->disconnect(c, false);
    GraphPath none = g.graph.shortestPath(a, c);  // the closed edge was the only way
    EXPECT_TRUE(none.steps.empty());
    EXPECT_FLOAT_EQ(none.cost, 0);
}

TEST(Graph, ConnectAndDisconnect) {
    TestGraph g;
    GraphVertex* a = g.add(0);
    GraphVertex* b = g.add(0);
    GraphVertex* c = g.add(0);
    a->connect(b, 1, true);
    ASSERT_EQ(a->out.size(), 1u);
    ASSERT_EQ(a->in.size(), 1u);
    EXPECT_NE(a->out.front(), a->in.front());  // two separate edges
    EXPECT_EQ(a->out.front()->getTo(), b);
    EXPECT_EQ(a->in.front()->getFrom(), b);

    a->disconnect(c, true);  // not connected: nothing changes
    EXPECT_EQ(a->out.size(), 1u);
    EXPECT_EQ(a->in.size(), 1u);

    a->disconnect(b, false);  // only the outgoing edge
    EXPECT_TRUE(a->out.empty());
    EXPECT_TRUE(b->in.empty());
    EXPECT_EQ(a->in.size(), 1u);
    EXPECT_EQ(b->out.size(), 1u);

    a->connect(b, 1, false);
    a->connect(b, 1, false);  // parallel edges
    a->connect(c, 1, false);
    // Removes both parallel edges to b and also the edge from b left over from the first
    // connect(), so only the edge to c remains.
    a->disconnect(b, true);
    EXPECT_EQ(a->out.size(), 1u);
    EXPECT_TRUE(a->in.empty());
    EXPECT_TRUE(b->in.empty());
    EXPECT_TRUE(b->out.empty());

    a->disconnect(nullptr, false);  // every outgoing edge
    EXPECT_TRUE(a->out.empty());
    EXPECT_TRUE(c->in.empty());
}

TEST(Graph, DeletingAVertexLeavesNoEdgeToIt) {
    Graph graph;
    GraphVertex* a = graph.addVertex(0);
    GraphVertex* b = graph.addVertex(0);
    GraphVertex* c = graph.addVertex(0);
    a->connect(b, 1, true);
    b->connect(c, 1, false);
    c->connect(b, 1, false);
    b->connect(b, 1, false);  // a loop sits in both of b's lists
    // Five edges touch b here. The loop is reached through two lists but may be freed only once,
    // and the edges shared with a and c must leave their lists too.
    delete b;
    EXPECT_TRUE(a->out.empty());
    EXPECT_TRUE(a->in.empty());
    EXPECT_TRUE(c->out.empty());
    EXPECT_TRUE(c->in.empty());
    // Deleting the neighbours afterwards also exercises their destructors, which would reach freed
    // edges if a list still held one.
    delete a;
    delete c;
}

TEST(Graph, LargerGridMatchesBruteForce) {
    // A 6x6 grid with varied costs; compare with Bellman-Ford style relaxation.
    TestGraph g;
    const int n = 6;
    std::vector<GraphVertex*> v;
    for (int i = 0; i < n * n; ++i) v.push_back(g.add((float)((i * 7) % 5)));
    for (int r = 0; r < n; ++r)
        for (int col = 0; col < n; ++col) {
            int i = r * n + col;
            // Weights run from 1 to 4 here and from 1 to 6 downwards, and vertex values from 0 to
            // 4. Nothing is negative, and linking both ways makes every cell reachable.
            if (col + 1 < n) v[i]->connect(v[i + 1], (float)((i * 3) % 4 + 1), true);
            if (r + 1 < n) v[i]->connect(v[i + n], (float)((i * 5) % 6 + 1), true);
        }
    std::vector<float> best(n * n, 1e30f);
    // The start's own value is counted, as shortestPath() does; without it each total would differ
    // by that amount.
    best[0] = v[0]->value;
    // A cheapest path visits no vertex twice, so it has at most 35 edges, and 36 rounds are enough
    // to settle every cost.
    for (int round = 0; round < n * n; ++round)
        for (int i = 0; i < n * n; ++i)
            for (GraphEdge* e : v[i]->out) {
                // Finds the index of the target vertex by its address. The search has no bound, so
                // each edge must lead to a vertex in v.
                int j = 0;
                while (v[j] != e->getTo()) ++j;
                float candidate = best[i] + e->weight() + v[j]->value;
                if (candidate < best[j]) best[j] = candidate;
            }
    for (int target = 0; target < n * n; ++target) {
        GraphPath path = g.graph.shortestPath(v[0], v[target]);
        EXPECT_FLOAT_EQ(path.cost, best[target]) << target;
        ASSERT_FALSE(path.steps.empty());
        EXPECT_EQ(path.steps.front().vertex, v[0]);
        EXPECT_EQ(path.steps.back().vertex, v[target]);
        EXPECT_FLOAT_EQ(path.steps.back().cost, path.cost);
    }
}

}  // namespace
