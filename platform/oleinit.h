#pragma once

// The per-thread set-up the icon functions ask for. Nothing needs setting up
// here; the answer only tells a thread's first call from later ones.
// True on the first call of the calling thread, false afterwards.
bool platformOleInitialize();
