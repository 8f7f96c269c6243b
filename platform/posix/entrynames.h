#pragma once

#include <string>
#include <vector>

// What the POSIX sources share of the folder listing beyond
// platform/entrynames.h: the listing of a folder they hold open.

// The names in the folder open at dirFd, "." and ".." left out, in the
// order the system lists them; false with errno on failure.
bool platformListNames(int dirFd, std::vector<std::string>* names);
