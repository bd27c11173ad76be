#pragma once
// A directed graph with a cost on every vertex and a weight on every edge,
// and the lowest-cost path between two vertices. Edge subclasses may compute
// their weight or hide themselves from searches.
#include <list>

class GraphVertex;

class GraphEdge {
public:
    GraphVertex* from;
    GraphVertex* to;
    float storedWeight;

    GraphEdge(GraphVertex* from, GraphVertex* to, float weight) : from(from), to(to), storedWeight(weight) {}
    virtual ~GraphEdge() {}
    virtual float weight() { return storedWeight; }
    virtual bool isTraversable() { return true; }

    GraphVertex* getFrom() const { return from; }
    GraphVertex* getTo() const { return to; }
};

// A vertex owns its edges: each edge is listed in its source's `out` and its
// target's `in` list.
class GraphVertex {
public:
    std::list<GraphEdge*> out;
    std::list<GraphEdge*> in;
    float value;  // counted each time a path passes through, the start included

    explicit GraphVertex(float value) : value(value) {}
    GraphVertex(const GraphVertex&) = delete;
    GraphVertex& operator=(const GraphVertex&) = delete;
    // Deletes every edge, taking each out of the vertex at its other end.
    virtual ~GraphVertex();

    // A new edge to `to` (and one back with bothWays); twice makes parallel edges.
    virtual void connect(GraphVertex* to, float weight, bool bothWays);
    // Deletes the edges to `other` (every out edge when null); with bothWays
    // also those from it (every in edge when null).
    void disconnect(GraphVertex* other, bool bothWays);
};

struct GraphPathStep {
    GraphVertex* vertex;
    float cost;  // lowest total cost of reaching the vertex
};

struct GraphPath {
    std::list<GraphPathStep> steps;  // start to goal; empty when there is no path
    float cost = 0;
};

// Forgets its vertices when destroyed: their owner deletes them.
class Graph {
public:
    std::list<GraphVertex*> vertices;  // in the order they were added

    GraphVertex* addVertex(float value);
    // Dijkstra; of paths with equal cost the first found is kept. Costs are the
    // start's value plus, per edge, its weight and the value it reaches.
    GraphPath shortestPath(GraphVertex* from, GraphVertex* to);
};
