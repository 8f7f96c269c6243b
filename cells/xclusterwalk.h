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
    template <typename Reach> static bool depthFirst(Node* start, Reach reach);
    // Breadth first: the nodes near start are met first.
    template <typename Reach> static bool breadthFirst(Node* start, Reach reach);

private:
    // One node of a depth-first walk and the number of its sides walked.
    struct Step
    {
        Node* node;
        int side;
    };

    // The storage taken from this thread's spare for one walk, given back
    // emptied at its end.
    template <typename T> struct Kept
    {
        Kept() { storage.swap(spare()); }
        ~Kept()
        {
            storage.clear();
            spare().swap(storage);
        }
        Kept(const Kept&) = delete;
        Kept& operator=(const Kept&) = delete;
        static std::vector<T>& spare()
        {
            static thread_local std::vector<T> kept;
            return kept;
        }
        std::vector<T> storage;
    };
};

template <typename Node>
template <typename Reach>
bool XClusterWalk<Node>::depthFirst(Node* start, Reach reach)
{
    Kept<Step> kept;
    std::vector<Step>& stack = kept.storage;
    stack.push_back({start, 0});
    while (!stack.empty()) {
        Step& step = stack.back();
        if (step.side == 6) {
            stack.pop_back();
            continue;
        }
        const int side = ++step.side;
        Node* from = step.node;
        Node* node = from->links()[side - 1];
        if (!node) {
            continue;
        }
        switch (reach(from, side, node)) {
        case XWalkStep::Skip:
            break;
        case XWalkStep::Enter:
            stack.push_back({node, 0});
            break;
        case XWalkStep::Stop:
            return true;
        }
    }
    return false;
}

template <typename Node>
template <typename Reach>
bool XClusterWalk<Node>::breadthFirst(Node* start, Reach reach)
{
    Kept<Node*> kept;
    std::vector<Node*>& queue = kept.storage;
    queue.push_back(start);
    for (size_t at = 0; at < queue.size(); ++at) {
        Node* from = queue[at];
        int side = 0;
        for (Node* node : from->links()) {
            ++side;
            if (!node) {
                continue;
            }
            switch (reach(from, side, node)) {
            case XWalkStep::Skip:
                break;
            case XWalkStep::Enter:
                queue.push_back(node);
                break;
            case XWalkStep::Stop:
                return true;
            }
        }
    }
    return false;
}
