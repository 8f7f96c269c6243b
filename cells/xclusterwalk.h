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

// The walks over a cluster's links from one node, for the node class Node,
// whose links() gives its neighbours at sides 1 to 6 in order (null where
// none). reach(from, side, node) is asked for each neighbour met, side being
// the side of from it stands at; the callers keep which nodes they reached.
// Both walks return whether a reach stopped them.
//
// A walk of a big cell grows its stack or queue about as large as the cell,
// and a removal walks its cell several times: each walk's storage stays for
// the next walk on this thread. A walk started inside reach() finds none kept
// and makes its own.
template <typename Node> class XClusterWalk
{
public:
    // Depth first, sides in order, with a stack of its own, not the call stack.
    template <typename Reach> static bool depthFirst(Node* start, Reach reach)
    {
        return walk<true>(start, reach);
    }
    // Breadth first, sides in order: the nodes near start are met first.
    template <typename Reach> static bool breadthFirst(Node* start, Reach reach)
    {
        return walk<false>(start, reach);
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

    // The steps are a stack when depth first (the last one is walked on)
    // and a queue when breadth first (the one at `at` is).
    template <bool DepthFirst, typename Reach> static bool walk(Node* start, Reach reach);
};

template <typename Node>
template <bool DepthFirst, typename Reach>
bool XClusterWalk<Node>::walk(Node* start, Reach reach)
{
    Kept kept;
    std::vector<Step>& steps = kept.storage;
    steps.push_back({start, 0});
    size_t at = 0;
    while (DepthFirst ? !steps.empty() : at < steps.size()) {
        Step& step = DepthFirst ? steps.back() : steps[at];
        if (step.side == 6) {
            if (DepthFirst) {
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
