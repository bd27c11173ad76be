/*
 * Keeps the edge lists of both ends in step and finds the cheapest path between two vertices. An
 * edge is one object on two lists, so it must leave both before it is deleted. The search keeps
 * its state in local maps and stores nothing in the graph: dist holds the best cost known, pred
 * the vertex it came from, and closed the predecessor at the time a vertex left the heap.
 */
#include "foundation/Graph.h"

#include <cstdint>
#include <queue>
#include <unordered_map>
#include <vector>

GraphVertex::~GraphVertex() {
    // Taking each edge out of the list at its other end also covers edges
    // from a vertex to itself, which are in both lists here.
    while (!out.empty()) {
        GraphEdge* edge = out.front();
        out.pop_front();
        edge->to->in.remove(edge);
        delete edge;
    }
    while (!in.empty()) {
        GraphEdge* edge = in.front();
        in.pop_front();
        edge->from->out.remove(edge);
        delete edge;
    }
}

void GraphVertex::connect(GraphVertex* to, float weight, bool bothWays) {
    GraphEdge* edge = new GraphEdge(this, to, weight);
    out.push_back(edge);
    to->in.push_back(edge);
    if (bothWays) {
        GraphEdge* back = new GraphEdge(to, this, weight);
        to->out.push_back(back);
        in.push_back(back);
    }
}

void GraphVertex::disconnect(GraphVertex* other, bool bothWays) {
    for (auto it = out.begin(); it != out.end();) {
        GraphEdge* edge = *it;
        if (other && edge->to != other) {
            ++it;
            continue;
        }
        // erase gives the next position before the edge is deleted. The removal below touches an
        // in list, so this iterator stays valid even for an edge from the vertex to itself.
        it = out.erase(it);
        edge->to->in.remove(edge);
        delete edge;
    }
    if (!bothWays) return;
    for (auto it = in.begin(); it != in.end();) {
        GraphEdge* edge = *it;
        if (other && edge->from != other) {
            ++it;
            continue;
        }
        it = in.erase(it);
        edge->from->out.remove(edge);
        delete edge;
    }
}

GraphVertex* Graph::addVertex(float value) {
    GraphVertex* vertex = new GraphVertex(value);
    vertices.push_back(vertex);
    return vertex;
}

namespace {

struct HeapEntry {
    float cost;
    uint64_t order;  // equal costs leave in the order they were pushed
    GraphVertex* vertex;
    // std::greater uses this operator to bring the lowest cost to the top of the heap.
    bool operator>(const HeapEntry& o) const { return cost > o.cost || (cost == o.cost && order > o.order); }
};

}  // namespace

GraphPath Graph::shortestPath(GraphVertex* from, GraphVertex* to) {
    GraphPath path;
    if (!from) return path;

    std::unordered_map<GraphVertex*, float> dist;
    std::unordered_map<GraphVertex*, GraphVertex*> pred;    // absent for the start
    std::unordered_map<GraphVertex*, GraphVertex*> closed;  // predecessor when taken from the heap
    std::priority_queue<HeapEntry, std::vector<HeapEntry>, std::greater<HeapEntry>> heap;
    uint64_t order = 0;

    dist[from] = from->value;
    heap.push({from->value, order++, from});
    while (!heap.empty()) {
        HeapEntry entry = heap.top();
        heap.pop();
        GraphVertex* cur = entry.vertex;
        // An older, higher entry of a vertex taken before cannot improve anything.
        if (closed.count(cur) && entry.cost > dist[cur]) continue;
        auto p = pred.find(cur);
        closed[cur] = p == pred.end() ? nullptr : p->second;

        // The goal counts when it leaves the heap, not when it is first reached, as a cheaper way
        // may still be waiting. A null goal never matches and gives an empty path.
        if (cur == to) {
            path.cost = entry.cost;
            // Walks back from the goal; push_front puts the start first. When start and goal are
            // the same, the path is that one step.
            for (GraphVertex* v = to; v; v = closed[v]) {
                path.steps.push_front({v, dist[v]});
                if (v == from) break;
            }
            return path;
        }
        for (GraphEdge* edge : cur->out) {
            if (!edge->isTraversable()) continue;
            GraphVertex* target = edge->to;
            // From a start of value 1, an edge of weight 2 to a vertex of value 3 costs 2 + 1 + 3
            // = 6.
            float newCost = edge->weight() + entry.cost + target->value;
            auto known = dist.find(target);
            // A vertex already taken is not priced again, so the result relies on no step having a
            // negative cost. A cheaper price for a waiting vertex is pushed as a new entry, and
            // the old one is skipped when it comes up.
            if (known != dist.end() && !(known->second > newCost && !closed.count(target))) continue;
            dist[target] = newCost;
            pred[target] = cur;
            heap.push({newCost, order++, target});
        }
    }
    return path;
}
