#pragma once

#include <cstddef>
#include <vector>

// What a cluster walk does with a node it has just reached over a link.
enum class XWalkStep
{
    Skip,  // the walk does not go on through it
    Enter, // the walk goes on through its links too
    Stop,  // the walk ends here
};

// The walk over a cluster's links from one node, depth or breadth first, for
// the node class Node, whose links() gives its neighbours at sides 1 to 6 in
// order (null where none). reach(from, side, node) is asked for each
// neighbour met, side being the side of from it stands at; the callers keep
// which nodes they reached. A walk returns whether a reach stopped it.
//
// A walk of a big cell grows its stack or queue about as large as the cell,
// and a removal walks its cell several times: each walk's storage stays for
// the next walk on this thread. A walk started inside reach() finds none kept
// and makes its own.
template <typename Node> class XClusterWalk
{
public:
    enum Order
    {
        DepthFirst,   // sides in order, with a stack of its own, not the call stack
        BreadthFirst, // sides in order: the nodes near start are met first
    };
    template <Order order, typename Reach> static bool walk(Node* start, Reach reach);
    template <typename Reach> static bool depthFirst(Node* start, Reach reach)
    {
        return walk<DepthFirst>(start, reach);
    }

private:
    // A node whose sides the walk goes through, and how many it went through.
    struct Step
    {
        Node* node;
        int side;
    };

    // The storage taken from this thread's spare for one walk, given back
    // emptied at its end.
    struct Kept
    {
        Kept() { storage.swap(spare()); }
        ~Kept()
        {
            storage.clear();
            spare().swap(storage);
        }
        Kept(const Kept&) = delete;
        Kept& operator=(const Kept&) = delete;
        static std::vector<Step>& spare()
        {
            static thread_local std::vector<Step> kept;
            return kept;
        }
        std::vector<Step> storage;
    };
};

template <typename Node>
template <typename XClusterWalk<Node>::Order order, typename Reach>
bool XClusterWalk<Node>::walk(Node* start, Reach reach)
{
    // The steps are a stack when depth first (the last one is walked on)
    // and a queue when breadth first (the one at `at` is).
    const bool depthFirst = order == DepthFirst;
    Kept kept;
    std::vector<Step>& steps = kept.storage;
    steps.push_back({start, 0});
    size_t at = 0;
    while (depthFirst ? !steps.empty() : at < steps.size()) {
        Step& step = depthFirst ? steps.back() : steps[at];
        if (step.side == 6) {
            if (depthFirst) {
                steps.pop_back();
            } else {
                ++at;
            }
            continue;
        }
        const int side = ++step.side;
        Node* from = step.node;
        Node* node = from->links()[side - 1];
        if (!node) {
            continue;
        }
        const XWalkStep next = reach(from, side, node);
        if (next == XWalkStep::Stop) {
            return true;
        }
        if (next == XWalkStep::Enter) {
            steps.push_back({node, 0});
        }
    }
    return false;
}
